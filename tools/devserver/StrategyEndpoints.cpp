/*
 * Answers two POST endpoints with the items of a strategy table, in signed and DES-enciphered
 * JSON. FromFile reads the table through Parse and ReadItems, while Create takes a finished one.
 * The handlers from Endpoints share ownership of the object and pass their own list to Answer,
 * which checks credentials, signatures and cipher text before it looks up the requested codes. The
 * reply is enciphered with the key that opened the request. Connection threads meet in seen_,
 * which mutex_ guards.
 */
#include "devserver/StrategyEndpoints.h"

#include "devserver/GameEndpoints.h"
#include "devserver/Server.h"
#include "devserver/WireCipher.h"

// Single DES is only in OpenSSL's deprecated low-level interface (or its legacy provider).
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace devserver {

namespace {

using nlohmann::json;

// The DES block length and also the key length in bytes; KeyText cuts its digest to this size.
constexpr std::size_t kBlock = 8;
constexpr int kHandleType = 3;

// A type of its own, so that Parse turns only table mistakes into an error text and lets other
// exceptions through.
class TableError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Callers pass the path of the faulty member, which gives messages such as
// "strategies.expt[0].variables[2].var_key: expected a text".
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw TableError(where + ": " + what);
}

// A missing member and one of another type give the same error. An empty text passes; callers that
// need more test for it themselves.
std::string TextMember(const json& object, const char* name, const std::string& where) {
    auto it = object.find(name);
    if (it == object.end() || !it->is_string()) Fail(where + "." + name, "expected a text");
    return it->get<std::string>();
}

// A variable is either fixed, with "var_value", or bound to a server setting, with "setting" and
// "default". For a bound one, value holds the default that Answer falls back on.
StrategyEndpoints::Variable ReadVariable(const json& v, const std::string& where) {
    if (!v.is_object()) Fail(where, "expected an object");
    StrategyEndpoints::Variable variable;
    variable.key = TextMember(v, "var_key", where);
    if (v.contains("setting")) {
        variable.setting = TextMember(v, "setting", where);
        if (variable.setting.empty()) Fail(where + ".setting", "is empty");
        variable.value = TextMember(v, "default", where);
    } else {
        variable.value = TextMember(v, "var_value", where);
    }
    return variable;
}

std::vector<StrategyEndpoints::Item> ReadItems(const json& section, const char* name) {
    std::vector<StrategyEndpoints::Item> items;
    auto list = section.find(name);
    // A missing list is valid and means no items.
    if (list == section.end()) return items;
    const std::string at = std::string("strategies.") + name;
    if (!list->is_array()) Fail(at, "expected a list of items");
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& entry = (*list)[i];
        const std::string where = at + "[" + std::to_string(i) + "]";
        if (!entry.is_object()) Fail(where, "expected an object");
        StrategyEndpoints::Item item;
        item.businessCode = TextMember(entry, "business_code", where);
        if (item.businessCode.empty()) Fail(where + ".business_code", "is empty");
        // Codes must be unique within one list, so Answer finds at most one item per code. The two
        // lists are read separately and may share a code.
        for (const auto& known : items)
            if (known.businessCode == item.businessCode) Fail(where + ".business_code", "listed twice");
        item.versionId = TextMember(entry, "version_id", where);
        auto variables = entry.find("variables");
        if (variables != entry.end()) {
            if (!variables->is_array()) Fail(where + ".variables", "expected a list");
            for (std::size_t k = 0; k < variables->size(); ++k)
                item.variables.push_back(
                    ReadVariable((*variables)[k], where + ".variables[" + std::to_string(k) + "]"));
        }
        items.push_back(std::move(item));
    }
    return items;
}

// The codes of a "business_codes" text, blanks around each dropped, empty and repeated ones left out.
std::vector<std::string> SplitCodes(const std::string& codes) {
    // For example " a, ,b,a" gives "a" and "b": the blank piece trims to nothing and the second
    // "a" is already known.
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= codes.size()) {
        std::size_t comma = codes.find(',', start);
        // The last piece has no comma after it, so the end of the text stands in for one; start
        // then becomes size + 1 and the loop ends.
        if (comma == std::string::npos) comma = codes.size();
        std::string code = codes.substr(start, comma - start);
        const std::size_t b = code.find_first_not_of(" \t");
        const std::size_t e = code.find_last_not_of(" \t");
        code = b == std::string::npos ? std::string() : code.substr(b, e - b + 1);
        bool seen = code.empty();
        for (const auto& c : out) seen = seen || c == code;
        if (!seen) out.push_back(std::move(code));
        start = comma + 1;
    }
    return out;
}

// A setting as the text a variable carries: texts as they are, numbers in decimal.
std::optional<std::string> SettingText(const json& settings, const std::string& name) {
    // Values that are neither text nor number, such as true or null, give nullopt just like a
    // missing setting, so the variable's default applies.
    auto it = settings.find(name);
    if (it == settings.end()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<long long>());
    if (it->is_number()) return it->dump();
    return std::nullopt;
}

std::optional<std::string> TextSetting(const json& settings, const char* name) {
    auto it = settings.find(name);
    if (it == settings.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// DES-ECB over whole blocks in one direction; the key is 8 bytes.
std::string RunDes(std::string_view input, std::string_view key, bool encrypt) {
    // The input must be a multiple of 8 bytes and the key exactly 8, since the copies below take
    // whole blocks. Encipher ensures this by padding, Decipher by its length check.
    DES_cblock keyBlock;
    std::memcpy(keyBlock, key.data(), kBlock);
    DES_key_schedule schedule;
    // The unchecked form skips the parity test. The key is made of text characters, which need not
    // have odd parity: "0" is 0x30, with two bits set.
    DES_set_key_unchecked(&keyBlock, &schedule);
    std::string out(input.size(), '\0');
    for (std::size_t at = 0; at < input.size(); at += kBlock) {
        DES_cblock in, result;
        std::memcpy(in, input.data() + at, kBlock);
        DES_ecb_encrypt(&in, &result, &schedule, encrypt ? DES_ENCRYPT : DES_DECRYPT);
        std::memcpy(out.data() + at, result, kBlock);
    }
    return out;
}

// Accepts both cases, although Encipher writes lower case only; -1 marks anything else.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// Hashes the token followed by the hex digest of the salt. The first 8 characters of the resulting
// hex text are themselves the key bytes; they are not decoded to 4 bytes.
std::string StrategyEndpoints::KeyText(std::string_view appToken, std::string_view salt) {
    return WireCipher::Md5Hex(std::string(appToken) + WireCipher::Md5Hex(salt)).substr(0, kBlock);
}

// Pads, enciphers, writes the result as hex and encodes that hex text in Base64. Decipher undoes
// the steps in reverse order.
std::optional<std::string> StrategyEndpoints::Encipher(std::string_view plain, std::string_view key) {
    if (key.size() != kBlock) return std::nullopt;
    std::string padded(plain);
    // Padding is added even to full blocks, so it can be removed without doubt: 5 bytes get three
    // bytes of value 3, and 8 bytes get eight of value 8.
    const std::size_t pad = kBlock - padded.size() % kBlock;
    padded.append(pad, static_cast<char>(pad));
    const std::string cipher = RunDes(padded, key, true);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(cipher.size() * 2);
    for (unsigned char b : cipher) {
        // High half first, so the byte 0xA7 becomes "a7".
        hex.push_back(kHex[b >> 4]);
        hex.push_back(kHex[b & 0x0F]);
    }
    return WireCipher::Base64Encode(hex);
}

std::optional<std::string> StrategyEndpoints::Decipher(std::string_view text, std::string_view key) {
    if (key.size() != kBlock) return std::nullopt;
    auto hex = WireCipher::Base64Decode(text);
    // One block is 16 hex digits. Refusing an empty text also guarantees that plain.back() below
    // has a byte to read.
    if (!hex || hex->empty() || hex->size() % (2 * kBlock) != 0) return std::nullopt;
    std::string cipher;
    cipher.reserve(hex->size() / 2);
    for (std::size_t i = 0; i < hex->size(); i += 2) {
        const int high = HexDigit((*hex)[i]);
        const int low = HexDigit((*hex)[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        cipher.push_back(static_cast<char>(high * 16 + low));
    }
    std::string plain = RunDes(cipher, key, false);
    const auto pad = static_cast<unsigned char>(plain.back());
    // Valid padding is 1 to 8. As plain holds at least one block, subtracting pad from its size
    // cannot wrap around.
    if (pad == 0 || pad > kBlock) return std::nullopt;
    // Each padding byte must repeat the count; a wrong key mostly shows up here or in the range
    // test above.
    for (std::size_t i = plain.size() - pad; i < plain.size(); ++i)
        if (static_cast<unsigned char>(plain[i]) != pad) return std::nullopt;
    plain.resize(plain.size() - pad);
    return plain;
}

std::optional<StrategyEndpoints::Table> StrategyEndpoints::Parse(std::string_view text, std::string& error) {
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    Table table;
    auto section = doc.find("strategies");
    // A file without "strategies" is usable: its table is empty, and the endpoints answer
    // successfully with null data.
    if (section == doc.end()) return table;
    try {
        if (!section->is_object())
            Fail("strategies", "expected an object with the lists \"expt\" and \"met\"");
        table.expt = ReadItems(*section, "expt");
        table.met = ReadItems(*section, "met");
    } catch (const TableError& e) {
        error = e.what();
        return std::nullopt;
    }
    return table;
}

// The object has to live in a shared_ptr, because Endpoints calls shared_from_this.
std::shared_ptr<StrategyEndpoints> StrategyEndpoints::Create(Table table) {
    std::shared_ptr<StrategyEndpoints> e(new StrategyEndpoints());
    e->table_ = std::move(table);
    return e;
}

// Does not return null: an unreadable or malformed file gives an object without a table, whose
// endpoints still exist and answer 503 with the reason.
std::shared_ptr<StrategyEndpoints> StrategyEndpoints::FromFile(const std::filesystem::path& file,
                                                               const LogFn& log) {
    std::string error;
    std::ifstream in(file, std::ios::binary);
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        if (auto table = Parse(text.str(), error)) return Create(std::move(*table));
    } else {
        error = "cannot be read";
    }
    std::shared_ptr<StrategyEndpoints> unusable(new StrategyEndpoints());
    unusable->tableError_ = file.string() + ": " + error;
    if (log)
        log("devserver: the strategy table is unusable, the strategy endpoints answer 503: " +
            unusable->tableError_);
    return unusable;
}

// The pointer from FromFile is gone when this returns; the handlers' own copies keep the object
// alive. No Server is at hand here, so the notice goes to standard error.
std::vector<Endpoint> StrategyEndpoints::Builtin() {
    return FromFile(GameEndpoints::DefaultTableFile(),
                    [](const std::string& line) {
                        std::fprintf(stderr, "%s\n", line.c_str());
                        std::fflush(stderr);
                    })
        ->Endpoints();
}

std::vector<Endpoint> StrategyEndpoints::Endpoints() {
    auto self = shared_from_this();
    return {{"POST", kExptPath,
             [self](const RecordedRequest& r, Context& c) {
                 // Without a table an empty list stands in, so that there is something to pass;
                 // Answer refuses with 503 before reading it.
                 return self->Answer(self->table_ ? self->table_->expt : std::vector<Item>{}, r, c);
             }},
            {"POST", kMetPath, [self](const RecordedRequest& r, Context& c) {
                 return self->Answer(self->table_ ? self->table_->met : std::vector<Item>{}, r, c);
             }}};
}

void StrategyEndpoints::Register(Server& server) {
    for (Endpoint& e : Endpoints()) server.AddEndpoint(std::move(e));
}

std::vector<StrategyEndpoints::SeenRequest> StrategyEndpoints::SeenRequests() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

void StrategyEndpoints::ClearSeen() {
    std::lock_guard lock(mutex_);
    seen_.clear();
}

// The checks run from the outside in: table and settings, authorization, signature of the whole
// body, body shape, inner signature, cipher text, payload. The first that fails decides the
// status.
Reply StrategyEndpoints::Answer(const std::vector<Item>& items, const RecordedRequest& request,
                                Context& context) {
    if (!table_) return Reply::Error(503, 503, "strategy table unusable: " + tableError_);
    const json& settings = context.Settings();
    const auto appKey = TextSetting(settings, kAppKeySetting);
    const auto appToken = TextSetting(settings, kAppTokenSetting);
    const auto salt = TextSetting(settings, kSaltSetting);
    if (!appKey || !appToken || !salt) return Reply::Error(500, 500, "the server has no strategy settings");

    // With the key "k" and the token "t" the header must read "Basic azp0", the Base64 form of
    // "k:t".
    const std::string basic = "Basic " + WireCipher::Base64Encode(*appKey + ":" + *appToken);
    if (request.Header("Authorization").value_or("") != basic) return Reply::Error(401, 401, "unauthorized");
    // The signature covers the body's exact bytes, so it is compared before any parsing.
    if (request.Header("sign").value_or("") != WireCipher::Md5Hex(request.body))
        return Reply::Error(403, 403, "bad sign");

    const json body = json::parse(request.body, nullptr, false);
    const auto isText = [&](const char* name) { return body.contains(name) && body[name].is_string(); };
    // The order matters: the members are looked up only once the body is known to be an object.
    if (body.is_discarded() || !body.is_object() || !isText("app_key") || !isText("data") ||
        !isText("sign") || !body.contains("handle_type") || !body["handle_type"].is_number_integer())
        return Reply::Error(400, 400, "bad body");

    // Goes into both inner signatures, the request's and the reply's, each time appended to the
    // Base64 cipher text.
    const std::string tokenDigest = WireCipher::Md5Hex(*appToken);
    const std::string& data = body["data"].get_ref<const std::string&>();
    if (body["sign"].get<std::string>() != WireCipher::Md5Hex(data + tokenDigest))
        return Reply::Error(403, 403, "bad inner sign");

    const std::string key = KeyText(*appToken, *salt);
    const auto plaintext = Decipher(data, key);
    if (!plaintext) return Reply::Error(400, 400, "bad payload cipher text");
    {
        // Recorded as soon as it is deciphered, so SeenRequests also shows payloads that are
        // refused below.
        std::lock_guard lock(mutex_);
        seen_.push_back({request.Path(), *plaintext});
    }
    const json payload = json::parse(*plaintext, nullptr, false);
    if (payload.is_discarded() || !payload.is_object() || !payload.contains("business_codes") ||
        !payload["business_codes"].is_string())
        return Reply::Error(400, 400, "bad payload");

    json answered = json::array();
    // Items come in the order the request names them, not in table order. Codes without an item
    // are left out and cause no error.
    for (const std::string& code : SplitCodes(payload["business_codes"].get<std::string>())) {
        for (const Item& item : items) {
            if (item.businessCode != code) continue;
            json variables = json::array();
            for (const Variable& v : item.variables) {
                std::string value = v.value;
                // Looked up in this request's settings snapshot, so a changed setting shows in the
                // next request without reloading the table. An integer setting 5 is sent as the
                // text "5".
                if (!v.setting.empty()) value = SettingText(settings, v.setting).value_or(v.value);
                variables.push_back({{"var_key", v.key}, {"var_value", value}});
            }
            answered.push_back({{"business_code", item.businessCode},
                                {"version_id", item.versionId},
                                {"variables", variables}});
        }
    }

    json response = json::object();
    response["code"] = 0;
    response["msg"] = "success";
    // Stays null when no requested code has an item; the answer is still a success with code 0.
    response["data"] = nullptr;
    if (!answered.empty()) {
        json configuration = json::object();
        configuration["items"] = std::move(answered);
        // The replace handler puts a substitute character in place of invalid UTF-8, where the
        // default dump would throw.
        const auto cipherText =
            Encipher(configuration.dump(-1, ' ', false, json::error_handler_t::replace), key);
        if (!cipherText) return Reply::Error(500, 500, "the server's strategy settings are unusable");
        response["data"] = {{"data", *cipherText},
                            {"sign", WireCipher::Md5Hex(*cipherText + tokenDigest)},
                            {"handle_type", kHandleType}};
    }
    return Reply::Json(response);
}

} // namespace devserver
