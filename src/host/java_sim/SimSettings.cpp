/*
 * Builds a SimSettings from JSON by laying the given members over the built-in defaults. The small
 * readers (Text, Flag, Int, Seconds) share one contract: the target is written only when the
 * member is there and valid, so the default already in it survives everything else. A bad value
 * gives a warning with its dotted path and reading goes on, so one mistake does not cost the other
 * settings. The common ad behaviour is read before the per-ad entries, because each of those
 * starts as a copy of it. The word parsers at the end also serve the script steps.
 */
#include "host/java_sim/SimSettings.h"

#include "engine/platform/Log.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <initializer_list>

namespace host::java_sim {

namespace {

using nlohmann::json;

// `path` is the dotted place of the member, such as "ads.perAd.a1.load". It returns nothing, which
// lets the void readers warn and leave in one statement.
void Warn(const std::string& path, const std::string& what) {
    engine::Log::Warning("java sim: setting " + path + ": " + what + "; ignored");
}

// Warns about members that are not in `known` (most likely a typing error).
void CheckKnown(const json& obj, const std::string& path, std::initializer_list<const char*> known) {
    // The path is put directly before the key, so it must end in a dot, or be empty at the top
    // level. Whoever reads a new member has to add it to the caller's list as well, or it works
    // but is still reported as unknown.
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok) Warn(path + it.key(), "unknown member");
    }
}

// True only when `out` was written. Callers use this to tell an absent member from an empty text,
// which counts as given.
bool Text(const json& obj, const char* key, const std::string& path, std::string& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return false;
    if (!it->is_string()) {
        Warn(path + key, "expected a text");
        return false;
    }
    out = it->get<std::string>();
    return true;
}

void Flag(const json& obj, const char* key, const std::string& path, bool& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    if (!it->is_boolean()) return Warn(path + key, "expected true or false");
    out = it->get<bool>();
}

// The number must be an integer in the JSON text: 3 is accepted, 3.0 and "3" are not. On false
// `out` is untouched.
bool Int(const json& obj, const char* key, const std::string& path, long long& out, long long min) {
    auto it = obj.find(key);
    if (it == obj.end()) return false;
    if (!it->is_number_integer() || it->get<long long>() < min) {
        Warn(path + key, "expected a whole number of at least " + std::to_string(min));
        return false;
    }
    out = it->get<long long>();
    return true;
}

// The type of `out` picks the overload: the long long inside leads to the reader above, which
// checks type and minimum. The cap of 1,000,000,000 then keeps the cast within int.
void Int(const json& obj, const char* key, const std::string& path, int& out, int min) {
    long long v = 0;
    if (Int(obj, key, path, v, min)) {
        if (v > 1'000'000'000) return Warn(path + key, "too large");
        out = static_cast<int>(v);
    }
}

// Whole numbers and fractions both pass, from 0 up to and including 1,000,000. A 0 is valid and
// means no waiting time beyond the frame that every scheduled message takes.
void Seconds(const json& obj, const char* key, const std::string& path, double& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    if (!it->is_number() || it->get<double>() < 0 || it->get<double>() > 1e6)
        return Warn(path + key, "expected a number of seconds (0 or more)");
    out = it->get<double>();
}

// Overlays `ad` in place: it comes in holding the defaults, or the common behaviour for a single
// ad id, and a member that is absent or wrong leaves that value alone. Here `path` has no trailing
// dot, since it also names the whole object in the first warning; the dot is added for the
// members.
void ReadAd(const json& obj, const std::string& path, AdBehaviour& ad) {
    if (!obj.is_object()) return Warn(path, "expected an object");
    CheckKnown(obj, path + ".",
               {"load", "loadSeconds", "loadFrames", "failFirst", "show", "showSeconds", "view"});
    std::string text;
    // `text` is reused for load, show and view. That works because it is read only after Text
    // returned true, so a value left from an earlier member is not taken for a later one.
    if (Text(obj, "load", path + ".", text)) {
        if (auto m = ParseLoadMode(text))
            ad.load = *m;
        else
            Warn(path + ".load", "expected ok, fail or hold");
    }
    Seconds(obj, "loadSeconds", path + ".", ad.loadSeconds);
    Int(obj, "loadFrames", path + ".", ad.loadFrames, 0);
    Int(obj, "failFirst", path + ".", ad.failFirst, 0);
    if (Text(obj, "show", path + ".", text)) {
        std::string why;
        if (auto s = AdScript::Parse(text, &why))
            ad.show = *s;
        else
            Warn(path + ".show", why);
    }
    Seconds(obj, "showSeconds", path + ".", ad.showSeconds);
    if (Text(obj, "view", path + ".", text)) {
        if (auto v = ParseViewMode(text))
            ad.view = *v;
        else
            Warn(path + ".view", "expected show, fail or none");
    }
}

} // namespace

// Makes one entry per ad id, 13 for video and 5 for interstitial ads, and returns the array of 18
// as JSON text, the form in which the configuration is posted.
std::string DefaultBusinessConfig() {
    // The ad ids of the SDK's configuration records (QMTemplateConfig, QMConfig's redAdId).
    static constexpr const char* kVideoIds[] = {
        "ad_normal_red_video",        "ad_normal_red_double_video",  "ad_random_red_video",
        "ad_random_red_double_video", "ad_daily_task_double_video",  "ad_turntable_video",
        "ad_turntable_double_video",  "ad_turntable_exchange_video", "ad_cd_red_1_video",
        "ad_cd_red_1_double_video",   "ad_cd_red_2_video",           "ad_cd_red_2_double_video",
        "ad_game_red_video",
    };
    static constexpr const char* kInterstitialIds[] = {
        "ad_normal_red_ins", "ad_random_red_ins", "ad_daily_task_ins", "ad_cd_red_1_ins", "ad_cd_red_2_ins",
    };
    json config = json::array();
    auto add = [&config](const char* adId, const char* unit) {
        // The flags are texts, "1" and not 1. An entry comes out as
        // {"adId":"ad_game_red_video","adUnitId":"sim_unit_reward_video","preload":"1","preloadNew":"1,3,4"}.
        config.push_back({{"adId", adId}, {"adUnitId", unit}, {"preload", "1"}, {"preloadNew", "1,3,4"}});
    };
    for (const char* id : kVideoIds) add(id, "sim_unit_reward_video");
    for (const char* id : kInterstitialIds) add(id, "sim_unit_interstitial");
    return config.dump();
}

// Exact and case-sensitive: "OK" gives nullopt, and the caller decides whether that is a warning
// or cannot happen.
std::optional<LoadMode> ParseLoadMode(const std::string& text) {
    if (text == "ok") return LoadMode::Succeed;
    if (text == "fail") return LoadMode::Fail;
    if (text == "hold") return LoadMode::Hold;
    return std::nullopt;
}

std::optional<ViewMode> ParseViewMode(const std::string& text) {
    if (text == "show") return ViewMode::Show;
    if (text == "fail") return ViewMode::Fail;
    if (text == "none") return ViewMode::None;
    return std::nullopt;
}

// Goes through the sections one by one, each independent of the others: a section of the wrong
// type is reported and skipped as a whole, while a wrong member costs only itself.
SimSettings SimSettings::FromJson(const json& s) {
    SimSettings out;
    // Null stands for "no settings given" and so gives the plain defaults without a warning.
    if (s.is_null()) return out;
    if (!s.is_object()) {
        Warn("(top)", "expected an object");
        return out;
    }
    CheckKnown(s, "", {"device", "ads", "business", "wechat", "failClasses", "network"});

    if (auto d = s.find("device"); d != s.end()) {
        if (!d->is_object()) {
            Warn("device", "expected an object");
        } else {
            const std::string p = "device.";
            CheckKnown(*d, p,
                       {"channel", "userAgent", "imei", "country", "androidId", "mac", "vpn", "root", "debug",
                        "agency", "versionCode", "oaid", "oaidFrames", "model", "os"});
            DeviceFacts& f = out.device;
            Text(*d, "channel", p, f.channel);
            Text(*d, "userAgent", p, f.userAgent);
            Text(*d, "imei", p, f.imei);
            Text(*d, "country", p, f.country);
            Text(*d, "androidId", p, f.androidId);
            Text(*d, "mac", p, f.mac);
            Flag(*d, "vpn", p, f.vpn);
            Flag(*d, "root", p, f.root);
            Flag(*d, "debug", p, f.debug);
            Flag(*d, "agency", p, f.agency);
            int code = 0;
            // The target is optional, so the number goes through a local that starts at -1, which
            // no valid value can be. With 7 the version code becomes 7; with 0 the reader warns,
            // `code` stays -1 and the app's own version code remains in use.
            if (d->contains("versionCode")) {
                code = -1;
                Int(*d, "versionCode", p, code, 1);
                if (code >= 1) f.versionCode = code;
            }
            // Also optional, hence the local again. An empty text given here is a value of its
            // own: it sets an empty id, where leaving the member out has one derived.
            std::string oaid;
            if (Text(*d, "oaid", p, oaid)) f.oaid = oaid;
            Int(*d, "oaidFrames", p, f.oaidFrames, 1);
            std::string model, os;
            if (Text(*d, "model", p, model)) f.model = model;
            if (Text(*d, "os", p, os)) f.os = os;
        }
    }

    if (auto a = s.find("ads"); a != s.end()) {
        if (!a->is_object()) {
            Warn("ads", "expected an object");
        } else {
            // perAd is taken out of a copy because ReadAd does not know it and would warn. Inside
            // a single ad's entry it is not removed, so nesting it there is reported.
            json common = *a;
            common.erase("perAd");
            ReadAd(common, "ads", out.ads);
            if (auto per = a->find("perAd"); per != a->end()) {
                if (!per->is_object()) {
                    Warn("ads.perAd", "expected an object of ad ids");
                } else {
                    for (auto it = per->begin(); it != per->end(); ++it) {
                        // Each entry starts from the finished common behaviour. With
                        // "loadSeconds": 3 for all ads and only "load": "fail" for a1, the
                        // preloads of a1 fail after 3 seconds.
                        AdBehaviour ad = out.ads;
                        ReadAd(it.value(), "ads.perAd." + it.key(), ad);
                        out.perAd[it.key()] = ad;
                    }
                }
            }
        }
    }

    if (auto b = s.find("business"); b != s.end()) {
        if (!b->is_object()) {
            Warn("business", "expected an object");
        } else {
            const std::string p = "business.";
            CheckKnown(*b, p, {"config", "atFrame", "afterOpenFrames"});
            if (auto c = b->find("config"); c != b->end()) {
                // A text is kept exactly as written and not parsed, so a test can also send a
                // configuration that is not valid JSON. An array is turned into compact text.
                if (c->is_string())
                    out.business.config = c->get<std::string>();
                else if (c->is_array())
                    out.business.config = c->dump();
                else
                    Warn(p + "config", "expected a JSON array or its text");
            }
            long long frame = 0;
            // The minimum of 0 matters later: the value is cast to an unsigned frame count, where
            // a negative one would become a huge number and never fall due.
            if (Int(*b, "atFrame", p, frame, 0)) out.business.atFrame = frame;
            if (auto f = b->find("afterOpenFrames"); f != b->end()) {
                // Read without Int because negative values have a meaning here. The bound on the
                // absolute value keeps get<int> in range on both sides.
                if (f->is_number_integer() && std::abs(f->get<long long>()) < 1'000'000'000)
                    out.business.afterOpenFrames = f->get<int>();
                else
                    Warn(p + "afterOpenFrames", "expected a whole number");
            }
        }
    }

    if (auto w = s.find("wechat"); w != s.end()) {
        if (!w->is_object()) {
            Warn("wechat", "expected an object");
        } else {
            const std::string p = "wechat.";
            CheckKnown(*w, p, {"answer", "code", "failure", "frames"});
            std::string answer;
            if (Text(*w, "answer", p, answer)) {
                if (answer == "code")
                    out.wechat.answer = WeChatAnswer::Code;
                else if (answer == "fail")
                    out.wechat.answer = WeChatAnswer::Fail;
                else if (answer == "silent")
                    out.wechat.answer = WeChatAnswer::Silent;
                else
                    Warn(p + "answer", "expected code, fail or silent");
            }
            // Both texts are read whichever answer is chosen; only the one that belongs to the
            // answer is sent.
            Text(*w, "code", p, out.wechat.code);
            Text(*w, "failure", p, out.wechat.failure);
            Int(*w, "frames", p, out.wechat.frames, 1);
        }
    }

    if (auto f = s.find("failClasses"); f != s.end()) {
        if (!f->is_array()) {
            Warn("failClasses", "expected an array of class names");
        } else {
            // Entries are judged one at a time, so a wrong one is dropped and the class names
            // around it still count.
            for (const auto& c : *f) {
                if (c.is_string())
                    out.failClasses.push_back(c.get<std::string>());
                else
                    Warn("failClasses", "expected class names (texts)");
            }
        }
    }

    // Without this member networkOn stays empty, which leaves the runtime's network as it is. That
    // differs from "on", which makes an unreachable network reachable.
    if (auto n = s.find("network"); n != s.end()) {
        if (n->is_string() && (*n == "on" || *n == "off"))
            out.networkOn = *n == "on";
        else
            Warn("network", "expected on or off");
    }
    return out;
}

} // namespace host::java_sim
