#pragma once
// The script language's table of step kinds and its line parser.
//
// A step is one line: a keyword and its arguments, separated by spaces. An argument is a bare word or a
// quoted string ("Image (1)", with \" and \\ escapes). Blank lines and lines starting with '#' are not
// steps. Each table entry is {keyword, argument pattern, handler}; the pattern lists the arguments in order:
//   PATH    an object path, bare or quoted      WORD    any bare or quoted word
//   TEXT    a WORD that may also be "" (empty)
//   STRING  a quoted string                     NUMBER  a non-negative decimal number (bare)
//   INT     a non-negative whole number (bare)  a|b|c   one of these literal words
//   [X]     X is optional (only trailing elements may be optional)
//   [X...]  any number of X, none included (the last element only); each one given is an argument
// A placeholder may carry a label shown in usage and errors: "NUMBER:seconds" reads as SECONDS.
// Several entries may share a keyword; the first whose arguments match wins.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class ScriptContext;
struct StepDef;

struct StepArg {
    bool present = false; // false for an optional argument that was left out
    std::string text;     // the word, unquoted and unescaped
    double number = 0;    // the value of a NUMBER or INT
};

struct ParsedStep {
    int line = 0;
    std::string source; // the line as written, trimmed
    const StepDef* def = nullptr;
    // One per element of the pattern, literals included; a repeated last element gives one per word
    // (none when no word is left for it).
    std::vector<StepArg> args;

    const std::string& Text(std::size_t i) const { return args.at(i).text; }
    double Number(std::size_t i) const { return args.at(i).number; }
    bool Has(std::size_t i) const { return i < args.size() && args[i].present; }
};

// Runs a parsed step; reports a failure by throwing StepError (see ScriptContext.h).
using StepHandler = std::function<void(ScriptContext&, const ParsedStep&)>;

struct StepDef {
    std::string keyword;
    std::string args;
    StepHandler handler;
};

struct LineParse {
    enum class Kind { Blank, Step, Error };
    Kind kind = Kind::Blank;
    ParsedStep step;
    std::string error; // the reason, without the line number
};

class StepTable {
  public:
    StepTable();
    ~StepTable();
    StepTable(const StepTable&) = delete;
    StepTable& operator=(const StepTable&) = delete;

    // The process-wide table used by --script and --console: the built-in steps plus everything that
    // later subsystems register.
    static StepTable& Global();

    // Throws std::invalid_argument for an empty keyword or a malformed pattern.
    void Add(StepDef def);
    LineParse ParseLine(std::string_view line, int lineNumber) const;

    bool Has(std::string_view keyword) const;
    // "expect PATH text STRING" style lines, one per entry, in table order.
    std::vector<std::string> Usage() const;

  private:
    struct Element;
    struct Entry;
    struct Mismatch;
    std::vector<std::unique_ptr<Entry>> entries_;
};

// Adds a step to the global table (for subsystems outside the host library).
void RegisterStep(StepDef def);

// `text` written as a quoted script string, with \" and \\ escapes.
std::string Quote(std::string_view text);

} // namespace host
