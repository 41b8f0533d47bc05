#pragma once
// One request as the server received it: the method, the raw target (path and query exactly as sent,
// nothing decoded), the headers in arrival order with their original spelling (empty values kept,
// repeats kept), the raw body and the time it arrived; plus readers of the query and the body for tests
// and play scripts.
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devserver {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
    std::string method;
    std::string target;
    HeaderList headers;
    std::string body;
    std::chrono::system_clock::time_point time;

    // The target up to the first "?" (the whole target when there is none).
    std::string Path() const;
    // The text after the first "?"; empty when there is none.
    std::string Query() const;
    // Value of the first header of that name (case-insensitive); nullopt when there is none.
    std::optional<std::string> Header(std::string_view name) const;

    // The query's parameters in order, split at "&" and the first "=" ("a" alone reads as "a" = ""),
    // with %XX escapes decoded (a malformed escape stays as it is; "+" stays "+").
    std::vector<std::pair<std::string, std::string>> QueryParams() const;
    // The body as JSON: a JSON text as it is, else a game body (Base64 AES cipher text, see WireCipher)
    // deciphered with `key` and `iv` when both are given. Nullopt for an empty body or one that reads
    // neither way. Surrounding white space is ignored.
    std::optional<nlohmann::json> BodyJson(std::string_view key = {}, std::string_view iv = {}) const;
    // Only the game-body reading: nullopt unless the body deciphers with `key` and `iv` into JSON.
    std::optional<nlohmann::json> GameBody(std::string_view key, std::string_view iv) const;
    // The request as one JSON object: the query's parameters as texts, then the members of a body that
    // reads as a JSON object (BodyJson) over them.
    nlohmann::json Fields(std::string_view key = {}, std::string_view iv = {}) const;

    // Splits the raw bytes of one request: request line, header lines up to the empty line, and
    // everything after that as the body. Lines may end in CRLF or a bare LF; the space around a header
    // value is dropped. Nullopt when the request line or a header line is malformed or the header block
    // does not end.
    static std::optional<RecordedRequest> Parse(std::string_view raw);
};

// ASCII case-insensitive comparison, as header names compare.
bool SameHeaderName(std::string_view a, std::string_view b);

} // namespace devserver
