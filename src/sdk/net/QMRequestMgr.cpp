/*
 * These helpers do the request work that depends on neither the client's nor the reply's type:
 * checking the URL, assembling headers, turning bodies into text, reading clocks and making masked
 * copies for the log. They hold no changing state; the token, the configuration and the user agent
 * are fetched at each call. The routine in the header builds and checks a request with them before
 * sending, then reads the answer through one of the two body readers. Both readers absorb cipher
 * exceptions, so the routine still reaches its callback.
 */
#include "sdk/net/QMRequestMgr.h"

#include "engine/platform/Clock.h"
#include "engine/platform/Network.h"
#include "sdk/ads/Utils.h"
#include "sdk/config/QMConfig.h"
#include "sdk/net/OxaNet.h"
#include "sdk/net/crypto/StringCategory.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace QM::request_detail {

namespace {

constexpr const char* kMask = "***";

std::string Lower(std::string_view text) {
    std::string out(text);
    // The unsigned char parameter matters: UTF-8 bytes are negative where char is signed, and
    // passing such a value to tolower is undefined.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Member and query names whose values never reach the log: the token, device ids, payment accounts and
// personal names. Compared without regard to case.
bool IsSensitive(std::string_view name) {
    // Entries must be lower case, because only the incoming name is lowered. The array size has to
    // match the list, since a larger one would leave null pointers for the comparison to read.
    static const std::array<const char*, 18> names = {
        "token",     "authorization", "white_list", "aid",      "gaid",           "oaid",
        "androidid", "android_id",    "imei",       "mac",      "paymentaccount", "paymentname",
        "account",   "name",          "nickname",   "realname", "idcard",         "phone"};
    const std::string lower = Lower(name);
    // Whole names are compared: "paymentName" matches after lowering, while "accountType" does not
    // match merely by starting with "account".
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return lower == n; });
}

// In a query also the WeChat authorisation code ("code"); in JSON "code" is the reply's status.
bool IsSensitiveQuery(std::string_view name) { return IsSensitive(name) || Lower(name) == "code"; }

template <class Json> void Mask(Json& v) {
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            // A sensitive member is replaced whole, even when it holds an object or array, so its
            // contents need no visit. Null stays null, which keeps an absent value visible in the
            // log.
            if (IsSensitive(it.key()) && !it.value().is_null())
                it.value() = kMask;
            else
                Mask(it.value());
        }
    } else if (v.is_array()) {
        for (auto& element : v) Mask(element);
    }
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

} // namespace

std::string Trim(std::string_view text) {
    // The kept range shrinks from both ends and `b` never passes `e`, so empty or all-blank text
    // gives an empty string.
    std::size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b])) ++b;
    while (e > b && IsSpace(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

std::string RedactJson(const std::string& text) {
    // The ordered form keeps the member order of the logged text.
    nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(text, nullptr, false);
    // The parse reports failure as a discarded value instead of throwing. A bare value such as
    // "null", the log text of a request without a record, has no members to mask.
    if (parsed.is_discarded() || !(parsed.is_object() || parsed.is_array())) return text;
    Mask(parsed);
    return parsed.dump();
}

std::string RedactUrl(const std::string& url) {
    const std::size_t q = url.find('?');
    if (q == std::string::npos) return url;
    std::string out = url.substr(0, q + 1);
    std::string_view rest(url);
    rest.remove_prefix(q + 1);
    // Each turn copies one pair and its "&": "/x?code=ab&n=1" becomes "/x?code=***&n=1". After a
    // trailing "&", which the pipeline's own queries have, nothing remains and the loop ends.
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        const std::size_t eq = pair.find('=');
        if (eq != std::string_view::npos && IsSensitiveQuery(pair.substr(0, eq)))
            out += std::string(pair.substr(0, eq + 1)) + kMask;
        else
            out += std::string(pair);
        if (amp == std::string_view::npos) break;
        out += '&';
        rest.remove_prefix(amp + 1);
    }
    return out;
}

bool IsAllowedUrl(const std::string& url) {
    const std::string lower = Lower(url);
    if (lower.rfind("http://", 0) != 0) return true; // https, or a scheme the HTTP client refuses itself
    std::string_view host(lower);
    host.remove_prefix(7);
    host = host.substr(0, host.find_first_of("/?#"));
    // Text before the last "@" is user information, not the host; "localhost@other" has to be
    // judged as "other".
    if (const std::size_t at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
    // This test must precede the cut at ":", which would reduce an IPv6 address to "[".
    if (host.rfind("[::1]", 0) == 0) return true;
    host = host.substr(0, host.find(':'));
    return host == "localhost" || host.rfind("127.", 0) == 0;
}

std::string StatusText(int status) {
    static const std::array<std::pair<int, const char*>, 12> reasons = {{{400, "Bad Request"},
                                                                         {401, "Unauthorized"},
                                                                         {403, "Forbidden"},
                                                                         {404, "Not Found"},
                                                                         {405, "Method Not Allowed"},
                                                                         {408, "Request Timeout"},
                                                                         {413, "Payload Too Large"},
                                                                         {429, "Too Many Requests"},
                                                                         {500, "Internal Server Error"},
                                                                         {502, "Bad Gateway"},
                                                                         {503, "Service Unavailable"},
                                                                         {504, "Gateway Timeout"}}};
    // A status outside the table gives the line without a reason, for instance "HTTP/1.1 418".
    std::string text = "HTTP/1.1 " + std::to_string(status);
    for (const auto& [code, reason] : reasons)
        if (code == status) return text + " " + reason;
    return text;
}

engine::http::Headers BuildHeaders(const TextDict& fixed, const std::string& token, const std::string& sign,
                                   const std::string& userAgent) {
    engine::http::Headers headers;
    // Header names are case-insensitive, so a client's "authorization" or "SIGN" has to be
    // recognised too, or the request would carry the header twice.
    auto same = [](std::string_view a, std::string_view b) { return Lower(a) == Lower(b); };
    bool hasAuthorization = false;
    for (const auto& [name, value] : fixed) {
        if (same(name, "sign") || same(name, "User-Agent")) continue; // replaced below
        if (same(name, "Authorization")) {
            if (value.empty()) continue; // the token takes its place
            hasAuthorization = true;
        }
        headers.emplace_back(name, value);
    }
    // Added even when the token is empty, as it is before the first login.
    if (!hasAuthorization) headers.emplace_back("Authorization", token);
    headers.emplace_back("sign", sign);
    headers.emplace_back("User-Agent", userAgent);
    return headers;
}

std::string ErrorBody(const engine::http::Response& response, IQMRequest& client) {
    std::string body = Trim(response.body);
    // The Base64 test keeps a plain JSON or HTML error page away from the cipher. An empty body
    // skips it and returns empty, which makes the caller fall back to the platform's error text.
    if (!body.empty() && StringCategory::IsBase64String(body)) {
        try {
            body = client.Decrypt(body);
        } catch (const std::exception&) {
            // Not enciphered after all: the raw text stays.
        }
    }
    return body;
}

std::string ReplyText(const std::string& body, IQMRequest& client) {
    const std::string text = Trim(body);
    // Falling back to the raw text lets an unenciphered JSON reply still be read; text that is not
    // JSON either ends as a bad reply in the routine.
    try {
        return client.Decrypt(text);
    } catch (const std::exception&) {
        return text;
    }
}

bool WeakNetwork() {
    auto config = QMConfig::Instance();
    return config && config->weakNetwork;
}

std::int64_t SteadyMillis(engine::Runtime& rt) {
    // Rounding keeps a product such as 1234.9999 from losing a millisecond. The steady counter
    // does not follow changes of the wall clock, so differences are true durations.
    return static_cast<std::int64_t>(std::llround(rt.GetClock().SteadySeconds() * 1000.0));
}

std::int64_t LocalMillis(engine::Runtime& rt) {
    engine::Clock& clock = rt.GetClock();
    // The offset is widened before the multiplication so that the product is computed in 64 bits.
    // At UTC+8 this adds 480 * 60000 = 28800000 ms.
    return clock.UnixMillis() + static_cast<std::int64_t>(clock.UtcOffsetMinutes()) * 60'000;
}

std::string UserAgent() { return Vel::Lumo::Utils::GetUserAgent(); }

// A reference to the live token; BuildHeaders copies it, so a later login does not alter a request
// already built.
const std::string& Token() { return OxaNet::token; }

} // namespace QM::request_detail
