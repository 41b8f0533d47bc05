#pragma once
// The strategy endpoints of the local server, both POST: "/gateway/open/api/v1/ab/expt" (A/B
// configuration) and "/gateway/open/api/v1/ab/met" (fine-grained configuration). A request is checked in
// this order, each failure a plain JSON refusal {"code": status, "msg": ...}:
//   500  the server settings "appKey", "appToken" or "strategySalt" are missing (not texts);
//   401  "Authorization" is not "Basic " + Base64(appKey ":" appToken);
//   403  "sign" is not the MD5 of the raw body;
//   400  the body is not a StrategyBody: an object with the texts "app_key", "data", "sign" and the whole
//        number "handle_type";
//   403  its "sign" is not Md5Hex(data + Md5Hex(appToken));
//   400  its "data" does not decipher into a JSON object with the text "business_codes".
// The cipher is DES-ECB with PKCS#7 padding, the cipher bytes written as lower-case hex and that text
// Base64-encoded; the key text is the first 8 characters of Md5Hex(appToken + Md5Hex(strategySalt)).
// 503 instead when the table below is unusable.
//
// The answer is {"code": 0, "msg": "success", "data": {"data": the enciphered configuration
// {"items": [...]}, "sign": Md5Hex(that + Md5Hex(appToken)), "handle_type": 3}}, with one item for each
// code of "business_codes" (split at ",", blanks around a code dropped, a repeated code once) that the
// path knows, in the order asked; "data" is null when it knows none of them.
//
// The items come from the "strategies" section of tools/devserver/games.json, one list per path:
//
//   "strategies": {
//     "expt": [{"business_code": "4", "version_id": "1",
//               "variables": [{"var_key": "motivate", "var_value": "1"}]}],
//     "met":  [{"business_code": "hide-Function", "version_id": "1",
//               "variables": [{"var_key": "wxlogin", "setting": "wxlogin", "default": "0"}]}]}
//
// A variable has a fixed "var_value" text, or takes the server setting named by "setting" (a text, or a
// number as its decimal text) and "default" when that setting is absent. Without the section every
// answer has no data.
//
// Deciphered payloads are kept (SeenRequests) so tests can compare them with what a client meant to
// send; they carry the app token and device ids and are never logged.
#include "devserver/Endpoint.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

class Server;

class StrategyEndpoints : public std::enable_shared_from_this<StrategyEndpoints> {
  public:
    using LogFn = std::function<void(const std::string&)>;

    static constexpr const char* kExptPath = "/gateway/open/api/v1/ab/expt";
    static constexpr const char* kMetPath = "/gateway/open/api/v1/ab/met";

    static constexpr const char* kAppKeySetting = "appKey";
    static constexpr const char* kAppTokenSetting = "appToken";
    static constexpr const char* kSaltSetting = "strategySalt";

    struct Variable {
        std::string key;
        std::string value;   // the fixed value, or the default of a setting
        std::string setting; // empty: the fixed value
    };
    struct Item {
        std::string businessCode;
        std::string versionId;
        std::vector<Variable> variables;
    };
    struct Table {
        std::vector<Item> expt;
        std::vector<Item> met;
    };

    struct SeenRequest {
        std::string path;
        std::string plaintext;
    };

    // The items of a games.json text's "strategies" section (none without it); nullopt with the reason
    // ("strategies.met[0].variables[1]: ...") when the section is malformed or the text is not JSON.
    static std::optional<Table> Parse(std::string_view text, std::string& error);

    static std::shared_ptr<StrategyEndpoints> Create(Table table);
    // Loads the table from a games.json file; when it cannot be used, `log` gets one line naming the
    // file and the fault and every request is refused with 503.
    static std::shared_ptr<StrategyEndpoints> FromFile(const std::filesystem::path& file, const LogFn& log);
    // The endpoints of the source tree's games.json (a fault goes to standard error).
    static std::vector<Endpoint> Builtin();

    // The two endpoints; each shares ownership of this object.
    std::vector<Endpoint> Endpoints();
    // Adds them to `server`, replacing entries of the same method and path.
    void Register(Server& server);

    bool Usable() const { return table_.has_value(); }
    std::vector<SeenRequest> SeenRequests() const;
    void ClearSeen();

    // The cipher of the strategy payloads, as described above.
    static std::string KeyText(std::string_view appToken, std::string_view salt);
    // Nullopt when the key is not 8 bytes.
    static std::optional<std::string> Encipher(std::string_view plain, std::string_view key);
    // Nullopt when the text is not strict Base64 of an even number of hex digits of whole blocks, the
    // key is not 8 bytes or the padding does not check out.
    static std::optional<std::string> Decipher(std::string_view text, std::string_view key);

  private:
    StrategyEndpoints() = default;

    Reply Answer(const std::vector<Item>& items, const RecordedRequest& request, Context& context);

    std::optional<Table> table_;
    std::string tableError_;

    mutable std::mutex mutex_; // seen_
    std::vector<SeenRequest> seen_;
};

} // namespace devserver
