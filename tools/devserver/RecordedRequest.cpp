#include "devserver/RecordedRequest.h"

namespace devserver {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A header name is an HTTP token: no space, no separator such as ':'.
bool IsTokenChar(char c) {
    if (c <= 32 || c >= 127) return false;
    return std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
}

// Takes one line off the front of `rest` (without its CRLF or LF); false when no line end is left.
bool NextLine(std::string_view& rest, std::string_view& line) {
    std::size_t lf = rest.find('\n');
    if (lf == std::string_view::npos) return false;
    line = rest.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    rest.remove_prefix(lf + 1);
    return true;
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

std::optional<RecordedRequest> RecordedRequest::Parse(std::string_view raw) {
    RecordedRequest out;
    std::string_view rest = raw, line;
    if (!NextLine(rest, line)) return std::nullopt;

    // METHOD SP TARGET SP VERSION, single spaces as the protocol has them.
    std::size_t sp1 = line.find(' ');
    std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp1 == 0 || sp2 == std::string_view::npos || sp2 == sp1 + 1) return std::nullopt;
    if (line.find(' ', sp2 + 1) != std::string_view::npos || sp2 + 1 == line.size()) return std::nullopt;
    out.method = std::string(line.substr(0, sp1));
    out.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));

    for (;;) {
        if (!NextLine(rest, line)) return std::nullopt;
        if (line.empty()) break;
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) return std::nullopt;
        std::string_view name = line.substr(0, colon);
        for (char c : name)
            if (!IsTokenChar(c)) return std::nullopt;
        out.headers.emplace_back(std::string(name), std::string(Trim(line.substr(colon + 1))));
    }
    out.body = std::string(rest);
    return out;
}

} // namespace devserver
