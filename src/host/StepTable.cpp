/*
 * Compiles argument patterns into element lists and matches script lines against them. Add splits
 * a pattern with the same tokenizer that ParseLine uses for script lines, checks it and stores it
 * as an entry. ParseLine gathers the entries with the line's keyword, tries them in the order they
 * were added and returns the first that fits; if none does, it compares how far each got to build
 * one message. A malformed pattern throws, while a malformed line comes back as an Error result. A
 * parsed step points into its entry, so the table must outlive it.
 */
#include "host/StepTable.h"

#include "host/BuiltinSteps.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace host {

// One compiled argument of a pattern. `literals` is filled only for Kind::Literal.
struct StepTable::Element {
    enum class Kind { Path, Word, Text, String, Number, Int, Literal };
    Kind kind = Kind::Word;
    std::vector<std::string> literals;
    bool optional = false;
    bool repeated = false; // [X...]: any number of X
    std::string display;   // "PATH", "SECONDS", "exists|missing"
};

// Held through unique_ptr so that its address stays the same when the table grows: ParsedStep::def
// points at `def` in here.
struct StepTable::Entry {
    StepDef def;
    std::vector<Element> elements;
    std::string usage;
};

// Why one candidate entry did not fit. `pos` is the index of the pattern element, not of the word;
// for Extra it is the number of elements, one past the last.
struct StepTable::Mismatch {
    enum class What { Missing, Bad, Extra };
    std::size_t pos = 0;
    What what = What::Bad;
    std::string message;
    std::string expected; // what would have fit at `pos`
};

namespace {

// `quoted` must survive tokenizing: STRING demands it, NUMBER and INT refuse it, and it marks ""
// as a real, empty word.
struct Token {
    std::string text;
    bool quoted = false;
};

std::string_view Trim(std::string_view s) {
    // The cast matters: isspace is undefined for negative char values, which non-ASCII bytes can
    // be.
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Splits a line into words; returns the reason when the quoting is broken.
std::optional<std::string> Tokenize(std::string_view line, std::vector<Token>& out) {
    // A narrower set than the one in Trim: a form feed is cut off at the ends of a line but is
    // part of a word inside it.
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t i = 0;
    while (i < line.size()) {
        if (isSpace(line[i])) {
            ++i;
            continue;
        }
        Token tok;
        if (line[i] == '"') {
            tok.quoted = true;
            // Zero-based, hence the + 1 in the messages. Columns count from the start of the text
            // passed in, which for ParseLine is the trimmed line.
            std::size_t start = i++;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    // A backslash as the last character leaves `closed` false, so it is reported
                    // as an unterminated quote.
                    if (i >= line.size()) break;
                    char e = line[i++];
                    if (e != '"' && e != '\\')
                        return std::string("unknown escape \\") + e + " in quoted text (only \\\" and \\\\)";
                    tok.text += e;
                    continue;
                }
                tok.text += c;
            }
            if (!closed) return "unterminated quote starting at column " + std::to_string(start + 1);
            // Text such as "a"b is an error instead of being joined into one word.
            if (i < line.size() && !isSpace(line[i]))
                return "missing space after the quoted text at column " + std::to_string(start + 1);
        } else {
            std::size_t start = i;
            while (i < line.size() && !isSpace(line[i])) {
                // Quotes may only open a word, so a"b is refused here; the message shows the word
                // up to and including the quote.
                if (line[i] == '"')
                    return "stray quote in '" + std::string(line.substr(start, i - start + 1)) +
                           "' (quote the whole word)";
                tok.text += line[i++];
            }
        }
        out.push_back(std::move(tok));
    }
    return std::nullopt;
}

std::string Shown(const Token& t) { return t.quoted ? Quote(t.text) : "'" + t.text + "'"; }

// Succeeds only if the whole text is used. On failure `v` may still have changed ("12x" leaves
// 12), so the result must be checked before using it.
template <class T> bool ParseWhole(const std::string& s, T& v) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc{} && end == s.data() + s.size();
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

StepTable::StepTable() = default;
StepTable::~StepTable() = default;

StepTable& StepTable::Global() {
    // The built-in steps are added through `t` directly. Going through Global() or RegisterStep
    // here would re-enter the initialisation of `table`, which is undefined behaviour.
    static StepTable* table = [] {
        static StepTable t;
        RegisterBuiltinSteps(t);
        return &t;
    }();
    return *table;
}

void RegisterStep(StepDef def) { StepTable::Global().Add(std::move(def)); }

// The reverse of what Tokenize does to a quoted word: a"b becomes "a\"b". Only quotes and
// backslashes are escaped.
std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// All checks come before the push_back, so a throw leaves the table as it was. `def` is moved last
// because the messages and the usage text still need its keyword.
void StepTable::Add(StepDef def) {
    // Tokenize could not deliver a keyword with spaces or quotes as one bare word, and a line with
    // a leading '#' is skipped as a comment.
    if (def.keyword.empty() || def.keyword.find_first_of(" \t\"#") != std::string::npos ||
        def.keyword.front() == '#')
        throw std::invalid_argument("step keyword '" + def.keyword + "' is empty or has spaces or quotes");
    if (!def.handler) throw std::invalid_argument("step '" + def.keyword + "' has no handler");

    auto entry = std::make_unique<Entry>();
    std::vector<Token> patternTokens;
    // An empty pattern yields no tokens and so an entry without arguments.
    if (auto err = Tokenize(def.args, patternTokens))
        throw std::invalid_argument("step '" + def.keyword + "': " + *err);
    bool sawOptional = false;
    for (const Token& t : patternTokens) {
        Element el;
        std::string word = t.text;
        // Peels the markers from the outside in: "[WORD:key=value...]" becomes "WORD:key=value",
        // optional and repeated.
        if (word.size() >= 2 && word.front() == '[' && word.back() == ']') {
            el.optional = true;
            word = word.substr(1, word.size() - 2);
            if (word.ends_with("...")) {
                el.repeated = true;
                word.resize(word.size() - 3);
            }
        }
        if (!el.repeated && word.ends_with("..."))
            throw std::invalid_argument("step '" + def.keyword + "': '" + t.text +
                                        "' repeats, so it must be optional: [X...]");
        // A repeated element takes all the remaining words, so nothing after it could receive one.
        if (!entry->elements.empty() && entry->elements.back().repeated)
            throw std::invalid_argument("step '" + def.keyword + "': '" + t.text +
                                        "' follows a repeated argument");
        // Words are handed out from left to right without backtracking, so a required element
        // after an optional one could not tell which of them was left out.
        if (sawOptional && !el.optional)
            throw std::invalid_argument("step '" + def.keyword + "': '" + t.text +
                                        "' follows an optional argument");
        sawOptional = sawOptional || el.optional;
        // Reached by "[]" and "[...]", which have nothing left once the markers are gone.
        if (word.empty())
            throw std::invalid_argument("step '" + def.keyword + "': empty argument in the pattern");

        // Splits at the first colon: "WORD:key=value" has kind WORD and is displayed as KEY=VALUE.
        std::string kind = word, label;
        if (auto colon = word.find(':'); colon != std::string::npos) {
            kind = word.substr(0, colon);
            label = word.substr(colon + 1);
        }
        static const std::pair<const char*, Element::Kind> kinds[] = {
            {"PATH", Element::Kind::Path},     {"WORD", Element::Kind::Word},
            {"TEXT", Element::Kind::Text},     {"STRING", Element::Kind::String},
            {"NUMBER", Element::Kind::Number}, {"INT", Element::Kind::Int},
        };
        auto k = std::find_if(std::begin(kinds), std::end(kinds), [&](auto& p) { return kind == p.first; });
        if (k != std::end(kinds)) {
            el.kind = k->second;
            el.display = label.empty() ? kind : Upper(label);
        } else {
            // An unknown kind is read as literal words; a colon or stray bracket in it means a
            // mistyped placeholder, such as "TEX:name".
            if (word.find_first_of("[]:") != std::string::npos)
                throw std::invalid_argument("step '" + def.keyword + "': bad pattern element '" + t.text +
                                            "'");
            el.kind = Element::Kind::Literal;
            el.display = word;
            std::size_t start = 0;
            // For "exists|missing" the bar is at 6, giving "exists"; the next search starts at 7
            // and takes "missing". A doubled or trailing bar gives an empty literal, which throws.
            while (true) {
                auto bar = word.find('|', start);
                std::string lit =
                    word.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
                if (lit.empty())
                    throw std::invalid_argument("step '" + def.keyword + "': empty literal in '" + t.text +
                                                "'");
                el.literals.push_back(lit);
                if (bar == std::string::npos) break;
                start = bar + 1;
            }
        }
        entry->elements.push_back(std::move(el));
    }
    // Example: "WORD:path|gamecode INT:status [INT:count]" under server-fault reads "server-fault
    // PATH|GAMECODE STATUS [COUNT]".
    entry->usage = def.keyword;
    for (const Element& el : entry->elements) {
        std::string shown = el.kind == Element::Kind::String ? "\"" + el.display + "\"" : el.display;
        if (el.repeated) shown += " ...";
        entry->usage += " " + (el.optional ? "[" + shown + "]" : shown);
    }
    entry->def = std::move(def);
    entries_.push_back(std::move(entry));
}

bool StepTable::Has(std::string_view keyword) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](auto& e) { return e->def.keyword == keyword; });
}

std::vector<std::string> StepTable::Usage() const {
    std::vector<std::string> out;
    for (auto& e : entries_) out.push_back(e->usage);
    return out;
}

LineParse StepTable::ParseLine(std::string_view line, int lineNumber) const {
    LineParse result;
    std::string_view trimmed = Trim(line);
    // The default kind is Blank, so skipped lines are neither steps nor errors.
    if (trimmed.empty() || trimmed.front() == '#') return result;

    auto fail = [&](std::string reason) {
        result.kind = LineParse::Kind::Error;
        result.error = std::move(reason);
        return result;
    };

    std::vector<Token> tokens;
    if (auto err = Tokenize(trimmed, tokens)) return fail(*err);
    // There is at least one token: the trimmed line is not empty, and what Tokenize skips Trim
    // would have removed from its ends.
    const Token& head = tokens.front();
    if (head.quoted) return fail("a step starts with a keyword, not with " + Shown(head));

    std::vector<const Entry*> candidates;
    for (auto& e : entries_)
        if (e->def.keyword == head.text) candidates.push_back(e.get());
    if (candidates.empty()) {
        // Entries can share a keyword, so each is listed once, in table order.
        std::vector<std::string> keywords;
        for (auto& e : entries_)
            if (std::find(keywords.begin(), keywords.end(), e->def.keyword) == keywords.end())
                keywords.push_back(e->def.keyword);
        std::string known;
        for (auto& k : keywords) known += (known.empty() ? "" : ", ") + k;
        return fail("unknown step " + Shown(head) + " (steps: " + known + ")");
    }

    std::vector<Mismatch> misses;
    for (const Entry* entry : candidates) {
        ParsedStep step;
        step.line = lineNumber;
        step.source = std::string(trimmed);
        step.def = &entry->def;
        // One slot per element up front, so an optional argument left out keeps its slot with
        // `present` false and the indexes the handlers use stay fixed.
        step.args.resize(entry->elements.size());
        Mismatch miss;
        bool ok = true;
        std::size_t t = 1; // next token
        std::size_t a = 0; // next argument: a repeated element fills several
        // `i` moves on only at the end of the body, because a repeated element stays current while
        // words remain. With "WORD:path [WORD:key=value...]" and the words /a x=1 y=2, `args`
        // starts with two slots; x=1 fills the second, a third is added for y=2, and then `i`
        // advances.
        for (std::size_t i = 0; i < entry->elements.size();) {
            const Element& el = entry->elements[i];
            miss.pos = i;
            miss.expected = el.display;
            if (t >= tokens.size()) {
                if (el.optional) {
                    ++i;
                    ++a;
                    continue;
                }
                miss.what = Mismatch::What::Missing;
                miss.message = "missing " + el.display;
                ok = false;
                break;
            }
            const Token& tok = tokens[t];
            // Not to be used after the emplace_back below, which may move the whole vector.
            StepArg& arg = step.args[a];
            miss.what = Mismatch::What::Bad;
            switch (el.kind) {
            case Element::Kind::Literal:
                // Only the text is compared, so a quoted literal matches too.
                if (std::find(el.literals.begin(), el.literals.end(), tok.text) == el.literals.end()) {
                    miss.message = "expected " + el.display + ", got " + Shown(tok);
                    ok = false;
                }
                break;
            case Element::Kind::Path:
            case Element::Kind::Word:
                // This is the difference from TEXT, which accepts "".
                if (tok.text.empty()) {
                    miss.message = el.display + " is empty";
                    ok = false;
                }
                break;
            case Element::Kind::Text:
                break;
            case Element::Kind::String:
                if (!tok.quoted) {
                    miss.message = el.display + " must be a quoted string, got " + Shown(tok);
                    ok = false;
                }
                break;
            case Element::Kind::Number: {
                double v = 0;
                // from_chars reads "inf" and "nan" as doubles, so the finite check is needed.
                // Exponents are accepted: 1e3 gives 1000.
                if (tok.quoted || !ParseWhole(tok.text, v) || !std::isfinite(v) || v < 0) {
                    miss.message = el.display + " must be a non-negative number, got " + Shown(tok);
                    ok = false;
                }
                arg.number = v;
                break;
            }
            case Element::Kind::Int: {
                int v = 0;
                // "5.0" fails because parsing stops at the dot, and a value too large for int
                // fails as out of range.
                if (tok.quoted || !ParseWhole(tok.text, v) || v < 0) {
                    miss.message = el.display + " must be a non-negative whole number, got " + Shown(tok);
                    ok = false;
                }
                arg.number = v;
                break;
            }
            }
            // The breaks inside the switch leave only the switch; this one ends the matching of
            // the entry.
            if (!ok) break;
            arg.present = true;
            arg.text = tok.text;
            ++t;
            ++a;
            // A repeated element takes the next word too, as an argument of its own.
            if (el.repeated && t < tokens.size())
                step.args.emplace_back();
            else
                ++i;
        }
        // The pattern is used up but words remain. `expected` still holds the last element's
        // display and is cleared, since nothing would fit here.
        if (ok && t < tokens.size()) {
            ok = false;
            miss.pos = entry->elements.size();
            miss.what = Mismatch::What::Extra;
            miss.message = "unexpected argument " + Shown(tokens[t]);
            miss.expected.clear();
        }
        if (ok) {
            result.kind = LineParse::Kind::Step;
            result.step = std::move(step);
            return result;
        }
        misses.push_back(std::move(miss));
    }

    // Report the entry that got furthest; entries stuck at the same place say together what would fit.
    std::size_t best = 0;
    for (auto& m : misses) best = std::max(best, m.pos);
    std::vector<const Mismatch*> top;
    for (auto& m : misses)
        if (m.pos == best) top.push_back(&m);
    std::string reason = top.front()->message;
    std::vector<std::string> expectations;
    for (const Mismatch* m : top)
        if (!m->expected.empty() &&
            std::find(expectations.begin(), expectations.end(), m->expected) == expectations.end())
            expectations.push_back(m->expected);
    // With two or more different expectations the first entry's message would tell only part of
    // it, so they are joined, as in "missing PATH|WORD". Extra keeps its own message.
    if (expectations.size() > 1 && top.front()->what != Mismatch::What::Extra) {
        std::string expected;
        for (const std::string& e : expectations) expected += (expected.empty() ? "" : "|") + e;
        if (top.front()->what == Mismatch::What::Missing) {
            reason = "missing " + expected;
        } else {
            // Word 0 is the keyword, so the element at index `best` takes its first word at best +
            // 1.
            std::size_t t = best + 1;
            // At the same position one entry may reject the word while another has no elements
            // left; then the first entry's message stands.
            bool sameWhat =
                std::all_of(top.begin(), top.end(), [&](auto* m) { return m->what == top.front()->what; });
            if (sameWhat && t < tokens.size()) reason = "expected " + expected + ", got " + Shown(tokens[t]);
        }
    }
    std::string usage;
    for (const Entry* e : candidates) usage += (usage.empty() ? "" : " | ") + e->usage;
    // Example: "server-fault /a" gives "server-fault: missing STATUS (usage: server-fault
    // PATH|GAMECODE STATUS [COUNT])".
    return fail(head.text + ": " + reason + " (usage: " + usage + ")");
}

} // namespace host
