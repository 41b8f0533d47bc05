/*
 * Asks the strategy server for configurations on two paths, API_EXPT (AB) and API_MET
 * (fine-grained), and hands the results to Utils and to the caller. CreateRequest turns the kept
 * strategyBody into enciphered, signed data, Send posts it, and ReadConfiguration deciphers the
 * reply with the same keyText_. Init has to run before any request, since it derives that key.
 * startAB sends to both paths at once, whereas FetchStrategy tries AB first and turns to the
 * fine-grained path only when AB yields no configuration.
 */
#include "sdk/net/StrategyNet.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "sdk/ads/Utils.h"
#include "sdk/config/QMConfig.h"
#include "sdk/core/DeviceUtil.h"
#include "sdk/net/crypto/DESUtil.h"
#include "sdk/net/crypto/StringCategory.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <utility>

namespace QM {

namespace {

constexpr const char* kNoDelegate = "请先设置 StrategyNet.strategyDelegate";
// Passed to startAB and startFine where there is no configuration, so they still receive valid
// JSON: an object without members.
constexpr const char* kNone = "{}";
// The one business code for which OnFetch itself passes the result on to startAB and startFine;
// for other codes only the callback receives it.
constexpr const char* kOutAppController = "outAppController";
constexpr std::size_t kKeyLength = 8;

// biz_action takes texts, so flags go in with the same spelling QueryOut uses for a bool, not as
// JsonOut's lower-case true / false.
const char* Flag(bool value) { return value ? "True" : "False"; }

// "<color=red>报错详情:<path> 策略未配置</color>"
std::string NotConfigured(const char* api) {
    return std::string("<color=red>报错详情:") + api + " 策略未配置</color>";
}

} // namespace

// The salt is hashed first, its hex text is appended to the token, and the first 8 characters of
// the hash of the whole become the key. Both directions use it, so a change here affects requests
// and replies alike.
std::string StrategyNet::KeyText(const std::string& appToken, const std::string& salt) {
    return DESUtil::Md5Hex(appToken + DESUtil::Md5Hex(salt)).substr(0, kKeyLength);
}

// Strips the run of quotes at each end, then drops every backslash in between: "{\"a\":1}" with
// its outer quotes becomes {"a":1}. Quotes inside the value stay. A value that is empty or holds
// nothing but quotes gives an empty text.
std::string StrategyNet::CleanValue(const std::string& value) {
    const std::size_t first = value.find_first_not_of('"');
    if (first == std::string::npos) return std::string();
    const std::size_t last = value.find_last_not_of('"');
    std::string out;
    out.reserve(last - first + 1);
    for (std::size_t i = first; i <= last; ++i)
        if (value[i] != '\\') out.push_back(value[i]);
    return out;
}

void StrategyNet::Init() {
    std::shared_ptr<QMConfig> config = QMConfig::Instance();
    const std::string appKey = config ? config->basicsConfig.appKey : std::string();
    const std::string appToken = config ? config->appToken : std::string();
    HeaderDict.Set("Content-Type", "application/json");
    HeaderDict.Set(Authorization, "Basic " + StringCategory::ToBase64(appKey + ":" + appToken));
    // Derived once, while CreateRequest reads the app key and token from the configuration each
    // time. After a change of token or salt, Init must run again or the key no longer matches
    // them.
    keyText_ = config ? KeyText(config->appToken, config->strategySalt) : std::string();
}

std::string StrategyNet::GetUrl() {
    std::shared_ptr<QMConfig> config = QMConfig::Instance();
    return config ? config->strategyUrl : std::string();
}

std::shared_ptr<StrategyNet::StrategyNetDelegate> StrategyNet::Delegate() const {
    if (!strategyDelegate) engine::Log::Error(kNoDelegate);
    return strategyDelegate;
}

void StrategyNet::BuildPayload(StrategyNetDelegate& delegate) {
    std::shared_ptr<QMConfig> config = QMConfig::Instance();
    const DeviceInfo device = delegate.GetDeviceInfo();
    const std::string versionCode = std::to_string(DeviceUtil::GetVersionCode());
    const std::string versionName = DeviceUtil::GetVersionName();

    auto body = std::make_shared<StrategyDataBody>();
    if (config) body->app_secret = config->appToken;
    body->android_id = device.androidId;
    body->channel_code = Vel::Lumo::Utils::GetChannelName();
    body->sdk_version_name = delegate.GetSDKVersion();
    body->country_code_client = device.country;
    const engine::Application& app = GetRuntime().App();
    body->model = app.DeviceModel();
    body->os_version_name = app.OperatingSystem();
    body->product_version_code = versionCode;
    body->product_version_name = versionName;
    body->biz_action.Set("productversioncode", versionCode);
    body->biz_action.Set("productversionname", versionName);
    body->biz_action.Set("is_vpn", Flag(device.isVpn));
    body->biz_action.Set("is_root", Flag(device.isRoot));
    body->biz_action.Set("is_agency", Flag(device.isAgency));
    body->biz_action.Set("is_debug", Flag(device.isDebug));
    body->biz_action.Set("white_list", device.androidId);
    strategyBody = std::move(body);
}

std::shared_ptr<StrategyBody> StrategyNet::CreateRequest(const std::string& businessCode,
                                                         const std::optional<TextDict>& bizData,
                                                         StrategyNetDelegate& delegate) {
    // The device facts and versions are read for the first request and then reused, as long as
    // strategyBody stays set. Only the business code and the entries of bizData are applied on
    // every call, and those entries remain in biz_action for later calls.
    if (!strategyBody) BuildPayload(delegate);
    strategyBody->business_codes = businessCode;
    if (bizData)
        for (const auto& [key, value] : *bizData) strategyBody->biz_action.Set(key, value);

    std::shared_ptr<QMConfig> config = QMConfig::Instance();
    auto request = std::make_shared<StrategyBody>();
    request->app_key = config ? config->basicsConfig.appKey : std::string();
    // Writing the JSON is inside the try as well: nlohmann-json throws on text that is not valid
    // UTF-8, and that too ends as a null request instead of an exception in the caller.
    try {
        request->data = DESUtil::Encrypt(JsonOut::Text(*strategyBody), keyText_);
    } catch (const std::exception& e) {
        // The message names the fault (a key of the wrong length), never a key or the payload.
        engine::Log::Error(std::string("StrategyNet: the payload cannot be enciphered: ") + e.what());
        return nullptr;
    }
    // The signature covers the enciphered text, not the JSON, so it must be computed after data
    // has its final value.
    request->sign = DESUtil::Md5Hex(request->data + DESUtil::Md5Hex(config ? config->appToken : ""));
    return request;
}

void StrategyNet::Send(const char* api, std::shared_ptr<StrategyBody> body,
                       RequestComplete<StrategyResponse> complete) {
    // A null body stands for a failed CreateRequest. The callback then runs before Send returns,
    // with a transport code, so callers handle it like a failed reply. In FetchStrategy this
    // happens twice, once per path, and the caller gets its false result before FetchStrategy
    // itself returns.
    if (!body) {
        StrategyResponse failed;
        failed.code = request_detail::kTransportCode;
        failed.msg = "request not enciphered";
        complete(false, std::move(failed));
        return;
    }
    StartRequest<StrategyResponse, StrategyBody>(std::move(body), api, std::move(complete), METHOD_POST);
}

std::optional<StrategyNet::Configuration>
StrategyNet::ReadConfiguration(const StrategyResponse& reply) const {
    if (!reply.data || reply.data->data.empty()) return std::nullopt;
    try {
        Configuration configuration;
        configuration.text = DESUtil::Decrypt(reply.data->data, keyText_);
        const nlohmann::json json = nlohmann::json::parse(configuration.text);
        // Text such as [] or 12 parses without an exception but is no configuration, so it is
        // turned away here and not by the catch.
        if (!json.is_object()) return std::nullopt;
        engine::json::ReadJson(json, configuration.list, engine::json::Names::IgnoreCase);
        return configuration;
    } catch (const std::exception&) {
        // Not enciphered with our key, not JSON, or not a list of items: no configuration.
        return std::nullopt;
    }
}

// Both requests carry the same record and neither waits for the other, so the replies may come in
// either order. The caller's callback belongs to the API_MET reply alone and runs only when that
// succeeds with a configuration; without a delegate it is not called.
void StrategyNet::startAB(const std::string& businessCode, const std::optional<TextDict>& bizData,
                          FetchStrategyComplete fetchStrategyComplete) {
    engine::Log::Info("StrategyNet startAB " + businessCode);
    std::shared_ptr<StrategyNetDelegate> delegate = Delegate();
    if (!delegate) return;
    std::shared_ptr<StrategyBody> body = CreateRequest(businessCode, bizData, *delegate);

    engine::Ref<StrategyNet> self(this);
    Send(API_EXPT, body, [self](bool success, StrategyResponse reply) {
        if (StrategyNet* net = self.Get()) net->OnStartABExpt(success, reply);
    });
    Send(API_MET, body,
         [self, done = std::move(fetchStrategyComplete)](bool success, StrategyResponse reply) {
             if (StrategyNet* net = self.Get()) net->OnStartABMet(success, reply, done);
         });
}

void StrategyNet::OnStartABExpt(bool success, const StrategyResponse& reply) {
    const std::optional<Configuration> configuration = ReadConfiguration(reply);
    if (success) {
        if (configuration)
            engine::Log::Info("获取策略：" + configuration->text);
        else
            engine::Log::Info(NotConfigured(API_EXPT));
    }
    engine::Log::Info("获取策略AB");
    // Runs on failure too: whatever the outcome, startAB receives either the deciphered text or
    // "{}".
    Vel::Lumo::Utils::startAB(configuration ? configuration->text : kNone);
}

void StrategyNet::OnStartABMet(bool success, const StrategyResponse& reply,
                               const FetchStrategyComplete& complete) {
    const std::optional<Configuration> configuration = ReadConfiguration(reply);
    if (success) {
        if (!configuration) {
            engine::Log::Info(NotConfigured(API_MET));
        } else {
            engine::Log::Info("获取策略：" + configuration->text);
            // The caller gets the items before startFine receives the text below.
            if (complete) complete(true, configuration->list.items);
        }
    }
    engine::Log::Info("获取策略精细化");
    Vel::Lumo::Utils::startFine(configuration ? configuration->text : kNone);
    Vel::Lumo::Utils::startAB(kNone);
}

void StrategyNet::FetchStrategy(const std::string& businessCode, const std::optional<TextDict>& bizData,
                                FetchStrategyComplete fetchStrategyComplete) {
    engine::Log::Info("StrategyNet FetchStrategy " + businessCode);
    std::shared_ptr<StrategyNetDelegate> delegate = Delegate();
    if (!delegate) {
        if (fetchStrategyComplete) fetchStrategyComplete(false, {});
        return;
    }
    std::shared_ptr<StrategyBody> body = CreateRequest(businessCode, bizData, *delegate);

    engine::Ref<StrategyNet> self(this);
    // The callback keeps the finished record so that the fallback can send it again as it is.
    // Building a new one could pick up a business code or entries that another call has since put
    // into strategyBody.
    Send(API_EXPT, body,
         [self, businessCode, body, done = std::move(fetchStrategyComplete)](bool success,
                                                                             StrategyResponse reply) {
             if (StrategyNet* net = self.Get()) net->OnFetch(true, success, reply, businessCode, body, done);
         });
}

// Handles both rounds of FetchStrategy: abReply is true for the AB reply and false for the
// fine-grained one. A failed request and a successful reply without a configuration both count as
// no result, and only the first round may start another, so the chain ends after two requests at
// most.
void StrategyNet::OnFetch(bool abReply, bool success, const StrategyResponse& reply,
                          const std::string& businessCode, std::shared_ptr<StrategyBody> body,
                          FetchStrategyComplete complete) {
    const char* api = abReply ? API_EXPT : API_MET;
    const bool outApp = businessCode == kOutAppController;
    std::optional<Configuration> configuration = success ? ReadConfiguration(reply) : std::nullopt;

    if (!configuration) {
        if (success) engine::Log::Info(NotConfigured(api));
        if (abReply) {
            // The fine-grained path is the next step, with the same record.
            engine::Ref<StrategyNet> self(this);
            // The body is copied into both the call and its callback, while the caller's callback
            // moves on to the second round, which alone will answer it.
            Send(API_MET, body,
                 [self, businessCode, body, done = std::move(complete)](bool ok, StrategyResponse next) {
                     if (StrategyNet* net = self.Get())
                         net->OnFetch(false, ok, next, businessCode, body, done);
                 });
            return;
        }
        // Reached only in the second round. Both sides are set to "{}" only if the server
        // answered; after a failed request they are left as they were.
        if (success && outApp) {
            engine::Log::Info("精细化和AB都没有");
            Vel::Lumo::Utils::startFine(kNone);
            Vel::Lumo::Utils::startAB(kNone);
        }
        if (complete) complete(false, {});
        return;
    }

    engine::Log::Info("获取策略：" + configuration->text);
    if (outApp) {
        // The path that answered gets the text and the other gets "{}", so one fetch leaves a
        // configuration on one side only.
        if (abReply) {
            engine::Log::Info("获取策略AB");
            Vel::Lumo::Utils::startAB(configuration->text);
            Vel::Lumo::Utils::startFine(kNone);
        } else {
            engine::Log::Info("获取策略精细化");
            Vel::Lumo::Utils::startFine(configuration->text);
            Vel::Lumo::Utils::startAB(kNone);
        }
    }
    // Cleaning touches only the items given to the caller; startAB and startFine have already
    // received the text as deciphered.
    std::vector<StrategyItem> items = std::move(configuration->list.items);
    for (StrategyItem& item : items)
        for (StrategyVar& var : item.variables) var.var_value = CleanValue(var.var_value);
    if (complete) complete(true, items);
}

} // namespace QM
