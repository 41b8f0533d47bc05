/*
 * Splits a raw request into its parts and reads the query and body on demand. Parse stores the
 * target and body undecoded; the readers decode them anew at each call and cache nothing. Fields
 * sits on top: it takes the query's parameters, then lays the body's members over them, with
 * BodyJson trying plain JSON before it falls back to GameBody and the cipher. Parse doesn't set
 * `time`, which is left to its caller.
 */
#include "devserver/RecordedRequest.h"

#include "devserver/WireCipher.h"

namespace devserver {

namespace {

// ASCII letters only, so the result doesn't depend on the locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A header name is an HTTP token: no space, no separator such as ':'.
bool IsTokenChar(char c) {
    // Bytes above 127 are negative where char is signed and fail the first test; where it is
    // unsigned they fail the second.
    if (c <= 32 || c >= 127) return false;
    return std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
}

// Takes one line off the front of `rest` (without its CRLF or LF); false when no line end is left.
bool NextLine(std::string_view& rest, std::string_view& line) {
    // Without a line end both views stay as they were. "A: 1\r\nB" gives the line "A: 1" and
    // leaves "B".
    std::size_t lf = rest.find('\n');
    if (lf == std::string_view::npos) return false;
    line = rest.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    rest.remove_prefix(lf + 1);
    return true;
}

// -1 marks a character that is no hex digit, since 0 is a valid result.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Makes a single pass and doesn't scan its own output again, so "%2541" becomes "%41", not "A".
std::string PercentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Both digits must be inside the text. "%41" gives 4 * 16 + 1 = 65, "A"; in "%4" or "%zz"
        // the "%" is copied and the scan goes on with the next character.
        if (s[i] == '%' && i + 2 < s.size()) {
            int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Strips line ends too, unlike Trim, because a body may end in a newline. The result is a view
// into the caller's text.
std::string_view TrimAll(std::string_view s) {
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

} // namespace

bool SameHeaderName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

std::string RecordedRequest::Path() const { return target.substr(0, target.find('?')); }

std::string RecordedRequest::Query() const {
    std::size_t q = target.find('?');
    return q == std::string::npos ? std::string() : target.substr(q + 1);
}

std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (SameHeaderName(key, name)) return value;
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> RecordedRequest::QueryParams() const {
    std::vector<std::pair<std::string, std::string>> out;
    std::string query = Query();
    // `rest` and the items cut from it point into `query`, which has to outlive the loop.
    std::string_view rest = query;
    while (!rest.empty()) {
        std::size_t amp = rest.find('&');
        std::string_view item = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
        // Doubled or trailing "&" add no parameter: "a=1&&b=x=y&" gives a = "1" and b = "x=y".
        if (item.empty()) continue;
        std::size_t eq = item.find('=');
        std::string_view name = item.substr(0, eq);
        std::string_view value = eq == std::string_view::npos ? std::string_view{} : item.substr(eq + 1);
        // Decoding comes after splitting, so an escaped separator stays in its value: "a=1%262"
        // reads as a = "1&2".
        out.emplace_back(PercentDecode(name), PercentDecode(value));
    }
    return out;
}

std::optional<nlohmann::json> RecordedRequest::BodyJson(std::string_view key, std::string_view iv) const {
    std::string_view text = TrimAll(body);
    if (text.empty()) return std::nullopt;
    // With exceptions off, a text that doesn't parse comes back as a discarded value, which sends
    // the body on to GameBody.
    nlohmann::json plain = nlohmann::json::parse(text, nullptr, false);
    if (!plain.is_discarded()) return plain;
    return GameBody(key, iv);
}

std::optional<nlohmann::json> RecordedRequest::GameBody(std::string_view key, std::string_view iv) const {
    std::string_view text = TrimAll(body);
    if (text.empty() || key.empty() || iv.empty()) return std::nullopt;
    auto deciphered = WireCipher::Decrypt(text, key, iv);
    if (!deciphered) return std::nullopt;
    // Deciphering can succeed and still not give JSON, so the result is checked again.
    nlohmann::json game = nlohmann::json::parse(*deciphered, nullptr, false);
    if (game.is_discarded()) return std::nullopt;
    return game;
}

nlohmann::json RecordedRequest::Fields(std::string_view key, std::string_view iv) const {
    nlohmann::json out = nlohmann::json::object();
    // Assignment makes the last of repeated parameters win, whereas Header returns the first
    // match.
    for (auto& [name, value] : QueryParams()) out[name] = value;
    // For "?id=1" with the body {"id":2} the result holds the number 2, not the text "1". A body
    // that is an array or a bare value adds nothing.
    if (auto b = BodyJson(key, iv); b && b->is_object())
        for (auto it = b->begin(); it != b->end(); ++it) out[it.key()] = it.value();
    return out;
}

std::optional<RecordedRequest> RecordedRequest::Parse(std::string_view raw) {
    RecordedRequest out;
    std::string_view rest = raw, line;
    if (!NextLine(rest, line)) return std::nullopt;

    // METHOD SP TARGET SP VERSION, single spaces as the protocol has them.
    std::size_t sp1 = line.find(' ');
    // A missing first space carries npos over to `sp2`, so the next check covers both.
    std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    // Refuses an empty method, a missing second space and an empty target. In "GET /a HTTP/1.1"
    // the spaces are at 3 and 6, so the target starts at 4 and is 6 - 3 - 1 = 2 long.
    if (sp1 == 0 || sp2 == std::string_view::npos || sp2 == sp1 + 1) return std::nullopt;
    // Refuses a fourth word and an empty version; the version's text is not looked at otherwise.
    if (line.find(' ', sp2 + 1) != std::string_view::npos || sp2 + 1 == line.size()) return std::nullopt;
    out.method = std::string(line.substr(0, sp1));
    out.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));

    for (;;) {
        // Running out of lines before the empty one means the header block is cut short.
        if (!NextLine(rest, line)) return std::nullopt;
        if (line.empty()) break;
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) return std::nullopt;
        std::string_view name = line.substr(0, colon);
        // This also refuses a space before the colon and a continuation line that starts with
        // white space.
        for (char c : name)
            if (!IsTokenChar(c)) return std::nullopt;
        out.headers.emplace_back(std::string(name), std::string(Trim(line.substr(colon + 1))));
    }
    // The rest is taken as it is, without comparing its length to a Content-Length header.
    out.body = std::string(rest);
    return out;
}

} // namespace devserver
