/*
 * Fills a settings object from a JSON asset and keeps it in one static pointer that later callers
 * share. Instance() passes a reader to config_asset::Read, which finds the runtime, fetches the
 * text, parses it and turns failures into a log line and a false return. The ReadFields overloads
 * map JSON names to members, one record type each, with the outer records leading into the inner
 * ones. QMTemplateConfig loads through config_asset too, so a change to its failure handling
 * affects both assets.
 */
#include "sdk/config/QMConfig.h"

#include "engine/core/Runtime.h"
#include "engine/io/Resources.h"
#include "engine/platform/Log.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace QM {

std::shared_ptr<QMConfig> QMConfig::instance;

namespace {

using engine::json::Fields;

// The location part of a field error ("basicsConfig.side: expected an object, got ..." ->
// "basicsConfig.side"); the rest may quote the value, which must not reach the log.
std::string MemberOf(const engine::json::FieldError& e) {
    // The cut is at the first ": " because a quoted value may contain another one. A message
    // without any gives a fixed text, since passing it on whole could reveal the value.
    const std::string what = e.what();
    const std::size_t colon = what.find(": ");
    return colon == std::string::npos ? std::string("(unknown member)") : what.substr(0, colon);
}

} // namespace

static void ReadFields(Fields& f, LaunchSplashConfig& c) {
    f.Read("subSceneId", c.subSceneId).Read("adUnitId", c.adUnitId).Read("placementId", c.placementId);
}

static void ReadFields(Fields& f, FrontSplashConfig& c) {
    f.Read("subSceneId", c.subSceneId).Read("frontSplashTime", c.frontSplashTime);
}

static void ReadFields(Fields& f, Side& c) {
    f.Read("native", c.native)
        .Read("home_ins", c.home_ins)
        .Read("unlock_ins", c.unlock_ins)
        .Read("installed_ins", c.installed_ins)
        .Read("battery_ins", c.battery_ins)
        .Read("wifi_ins", c.wifi_ins);
}

static void ReadFields(Fields& f, BasicsConfig& c) {
    f.Read("model", c.model)
        .Read("appKey", c.appKey)
        .Read("appID", c.appID)
        .Read("gdtAppId", c.gdtAppId)
        .Read("baiDuAppId", c.baiDuAppId)
        .Read("ksAppId", c.ksAppId)
        .Read("launchSplashConfig", c.launchSplashConfig)
        .Read("frontSplashConfig", c.frontSplashConfig)
        .Read("preloadNativeWidth", c.preloadNativeWidth)
        .Read("side", c.side);
}

static void ReadFields(Fields& f, QMConfig& c) {
    f.Read("basicsConfig", c.basicsConfig)
        .Read("appToken", c.appToken)
        .Read("mvAppKey", c.mvAppKey)
        .Read("mvAppId", c.mvAppId)
        .Read("sigMobAppKey", c.sigMobAppKey)
        .Read("sigMobAppId", c.sigMobAppId)
        .Read("splashAdId", c.splashAdId)
        .Read("redAdId", c.redAdId)
        .Read("redProductName", c.redProductName)
        .Read("redTips", c.redTips);
    // Sprites go through a helper because the asset holds a path that must be looked up, which
    // splits the chain of reads in two.
    config_asset::ReadSprite(f, "redIcon", c.redIcon);
    f.Read("channel", c.channel)
        .Read("debug", c.debug)
        .Read("logDisable", c.logDisable)
        .Read("weakNetwork", c.weakNetwork)
        .Read("oxaUrl", c.oxaUrl)
        .Read("gameUrl", c.gameUrl)
        .Read("strategyUrl", c.strategyUrl)
        .Read("stepUrl", c.stepUrl)
        .Read("byWeChat", c.byWeChat)
        .Read("byAliPay", c.byAliPay)
        .Read("wxAppId", c.wxAppId)
        .Read("crashReportAppId", c.crashReportAppId)
        .Read("PPPPP", c.PPPPP)
        .Read("VVVVV", c.VVVVV)
        .Read("strategySalt", c.strategySalt);
}

std::shared_ptr<QMConfig> QMConfig::Instance() {
    if (instance) return instance;
    // Members are read into a fresh object that becomes the shared one only after the whole read
    // succeeds. A wrong value halfway leaves a part-filled object, which is dropped here, and the
    // next call starts again from the defaults.
    auto loaded = std::make_shared<QMConfig>();
    if (!config_asset::Read("QMConfig", [&](Fields& f) { ReadFields(f, *loaded); })) return nullptr;
    instance = std::move(loaded);
    return instance;
}

// Changes the shared object itself, so code that already holds the pointer sees the new addresses
// too. They last until ResetForTests() drops that object.
void QMConfig::OverrideServerUrls(const std::string& base) {
    std::shared_ptr<QMConfig> config = Instance();
    if (!config) {
        engine::Log::Warning("QMConfig: server addresses not set, the configuration is not loaded");
        return;
    }
    // A base of "host/api//" becomes "host/api", and one made of slashes alone becomes empty.
    std::string url = base;
    while (!url.empty() && url.back() == '/') url.pop_back();
    config->oxaUrl = url;
    config->gameUrl = url;
    config->strategyUrl = url;
    config->stepUrl = url;
}

// Pointers handed out earlier stay valid but refer to the old object, not to the one loaded next.
void QMConfig::ResetForTests() { instance.reset(); }

namespace config_asset {

bool Read(std::string_view name, const std::function<void(Fields&)>& read) {
    const std::string file = std::string(name) + ".json";
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt) {
        engine::Log::Error(file + ": configuration not loaded, no runtime is running");
        return false;
    }
    std::optional<std::string> text = rt->GetResources().ReadText(file);
    if (!text) {
        engine::Log::Error(file + ": configuration asset is missing");
        return false;
    }
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& e) {
        // The parser's own message quotes the text it last read, which may be a secret.
        engine::Log::Error(file + ": configuration asset is not valid JSON (at byte " +
                           std::to_string(e.byte) + ")");
        return false;
    }
    // The Fields constructor is inside the try as well, so an exception from it also ends as a
    // false return. Members read before a throw keep their new values, so callers must discard the
    // target on false.
    try {
        Fields fields(root, engine::json::Names::Exact);
        read(fields);
    } catch (const engine::json::FieldError& e) {
        engine::Log::Error(file + ": configuration member " + MemberOf(e) + " has the wrong shape");
        return false;
    } catch (const std::exception&) {
        // The exception's own text stays out of the log, since it could quote a value.
        engine::Log::Error(file + ": configuration asset cannot be read");
        return false;
    }
    return true;
}

void ReadSprite(Fields& f, std::string_view member, engine::SpritePtr& out) {
    const nlohmann::json* v = f.Find(member);
    if (!v) return;
    std::string path;
    // Passing the location lets an error about a nested sprite, such as propSprite within
    // propInfos, say where it stands.
    engine::json::ReadInto(*v, path, f.Match(), f.Where(member));
    if (path.empty()) {
        out = nullptr;
        return;
    }
    engine::Runtime* rt = engine::Runtime::Current();
    // Without a runtime even a listed path gives null, and nothing is logged here.
    out = rt ? rt->GetResources().LoadSprite(path) : nullptr;
}

} // namespace config_asset

} // namespace QM
