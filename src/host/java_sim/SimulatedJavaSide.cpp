/*
 * Plays the Java half of the app. A static call enters at CallStatic, is recorded, checked against
 * a table of methods and parameter types, and run by its handler. Plain facts are returned at
 * once; answers that come later are queued by Schedule and posted by OnFrame once their frame and
 * time are reached, while the script-driven functions may post directly. Both routes end in Post,
 * which records the message before it goes to the bridge. OnAttached and OnDetached bind all this
 * to one runtime: rt_ is null while detached, and scheduling or posting then does nothing lasting.
 */
#include "host/java_sim/SimulatedJavaSide.h"

#include "engine/core/Runtime.h"
#include "engine/io/DataFolder.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Network.h"

#include <nlohmann/json.hpp>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <random>
#include <stdexcept>

namespace host::java_sim {

namespace {

using engine::java::Arg;
using engine::java::Value;

constexpr const char* kAndroidIdFile = "android_id";
constexpr const char* kAnalyticsFile = "analytics.jsonl";

// Relies on the order of the alternatives in engine::java::Arg: text, boolean, int, float. If that
// order changes, the letters must change with it, or the type check in CallStatic compares the
// wrong types.
char TypeLetter(const Arg& a) {
    static constexpr char letters[] = {'s', 'b', 'i', 'f'};
    return letters[a.index()];
}

// Writes a parameter string for the log: "sff" reads "(String, float, float)". Every letter other
// than s, b and i counts as float.
std::string ParamsText(const std::string& params) {
    std::string out = "(";
    for (std::size_t i = 0; i < params.size(); ++i) {
        const char* name = params[i] == 's'   ? "String"
                           : params[i] == 'b' ? "boolean"
                           : params[i] == 'i' ? "int"
                                              : "float";
        out += (i ? ", " : "") + std::string(name);
    }
    return out + ")";
}

std::string ArgTypesText(const std::vector<Arg>& args) {
    std::string out = "(";
    for (std::size_t i = 0; i < args.size(); ++i)
        out += (i ? ", " : "") + std::string(engine::java::TypeName(args[i]));
    return out + ")";
}

// Accepts upper and lower case digits; the length must be exactly 16, so surrounding white space
// has to be trimmed first.
bool IsHex16(const std::string& s) {
    return s.size() == 16 && std::all_of(s.begin(), s.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) != 0;
           });
}

// Needed for the stored Android id, which is written with a line break at its end and would fail
// the length check with it.
std::string Trimmed(std::string s) {
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && space(s.back())) s.pop_back();
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), space));
    return s;
}

// `count` random bytes as lower-case hex, from the CSPRNG.
std::string RandomHex(int count) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count));
    // RAND_bytes reports success with 1; anything else leads to the random device, so an id is
    // made in either case.
    if (RAND_bytes(bytes.data(), count) != 1) {
        engine::Log::Error("java sim: the CSPRNG failed; using the system random device for the Android id");
        std::random_device rd;
        for (auto& b : bytes) b = static_cast<unsigned char>(rd());
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        // High half first: the byte 0x3f becomes "3f", and `count` bytes become twice as many
        // digits.
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// For handlers only: CallStatic has checked number and types by then, and std::get would throw on
// another type. The reference points into the caller's arguments, so copy the text if it must
// outlast the call.
const std::string& Text(const std::vector<Arg>& args, std::size_t i) {
    return std::get<std::string>(args[i]);
}

} // namespace

// The order matters: rt_ and settings_ have to be in place before BuildTable, whose handlers refer
// to settings_, and before LoadAndroidId, which reads the runtime's data folder.
SimulatedJavaSide::SimulatedJavaSide(engine::Runtime& rt, SimSettings settings)
    : rt_(&rt), settings_(std::move(settings)) {
    for (const auto& c : settings_.failClasses) failClasses_.insert(c);
    BuildTable();
    LoadAndroidId();
    // The phone's own facts, where the settings name them.
    if (settings_.device.model) rt_->App().SetDeviceModel(*settings_.device.model);
    if (settings_.device.os) rt_->App().SetOperatingSystem(*settings_.device.os);
    if (settings_.networkOn) {
        // Nothing listens to the network yet at this point, so the starting state sends no notice.
        // A network that is already reachable keeps its kind instead of being turned into
        // LocalNetwork.
        engine::Network& net = rt_->GetNetwork();
        if (!*settings_.networkOn)
            net.Set(engine::Reachability::NotReachable);
        else if (!net.IsReachable())
            net.Set(engine::Reachability::LocalNetwork);
    }
}

// The network listener holds `this`, so it must be gone before the object is. If the side is still
// attached, the runtime has to be alive here.
SimulatedJavaSide::~SimulatedJavaSide() { StopListening(); }

// ---- table ----

void SimulatedJavaSide::Add(const char* cls, const char* method, std::string params, Method handler) {
    // There is one entry per class and method name, with no overloads by parameter type: adding a
    // name again replaces its entry.
    table_[cls][method] = MethodEntry{std::move(params), std::move(handler)};
}

void SimulatedJavaSide::SetMethod(const std::string& cls, const std::string& method, std::string params,
                                  Method handler) {
    // Checked before the table is touched, so a bad letter leaves the old entry in place. Naming a
    // new class here also makes it one that OpenClass can open.
    for (char c : params)
        if (c != 's' && c != 'b' && c != 'i' && c != 'f')
            throw std::invalid_argument("parameter types are letters s, b, i, f; got '" + params + "'");
    table_[cls][method] = MethodEntry{std::move(params), std::move(handler)};
}

bool SimulatedJavaSide::HasMethod(const std::string& cls, const std::string& method) const {
    // Uses find because table_[cls] would create an empty class, and OpenClass would then take it
    // for an existing one.
    auto c = table_.find(cls);
    return c != table_.end() && c->second.count(method) != 0;
}

// Has an effect on later OpenClass calls only; CallStatic does not look at this set.
void SimulatedJavaSide::SetClassFails(const std::string& cls, bool fails) {
    if (fails)
        failClasses_.insert(cls);
    else
        failClasses_.erase(cls);
}

void SimulatedJavaSide::BuildTable() {
    const Value none;
    auto text = [](std::string s) { return Value(std::move(s)); };
    // `d` names the member itself, so the handlers that capture it by reference stay valid after
    // this function ends and see later changes. They also hold `this`, so the object must stay
    // where it is.
    const DeviceFacts& d = settings_.device;

    // The ad class: ads, device facts, analytics, strategy hand-over.
    Add(kAdClass, "preloadMixtureAd", "s", [this, none](auto& a) {
        Preload(Text(a, 0));
        return none;
    });
    // The boolean is part of the signature and of the record, but has no influence on how the show
    // runs.
    Add(kAdClass, "showMixtureAd", "sb", [this, none](auto& a) {
        Show(Text(a, 0));
        return none;
    });
    // Drops the messages of the show that are still waiting and sends nothing in their place, so a
    // cancelled show may end without its hide message.
    Add(kAdClass, "cancelMixtureAd", "s", [this, none](auto& a) {
        DropPending(PendingKind::Show, Text(a, 0));
        return none;
    });
    Add(kAdClass, "showMixtureView", "sff", [this, none](auto& a) {
        ShowView(Text(a, 0));
        return none;
    });
    Add(kAdClass, "dismissMixtureView", "s", [this, none](auto& a) {
        DismissView(Text(a, 0));
        return none;
    });
    // Returns nothing now; the id arrives as an OaId message after oaidFrames frames. Its text is
    // fixed at the time of the call.
    Add(kAdClass, "getOaId", "", [this, none](auto&) {
        Schedule(PendingKind::Other, "", kAdReceiver, "OaId", OaId(), settings_.device.oaidFrames);
        return none;
    });
    Add(kAdClass, "getChannelName", "", [&d, text](auto&) { return text(d.channel); });
    Add(kAdClass, "getIMEI", "", [&d, text](auto&) { return text(d.imei); });
    Add(kAdClass, "getCountry", "", [&d, text](auto&) { return text(d.country); });
    Add(kAdClass, "getAndroidId", "", [this, text](auto&) { return text(androidId_); });
    Add(kAdClass, "getUserAgent", "", [&d, text](auto&) { return text(d.userAgent); });
    Add(kAdClass, "getMac", "", [&d, text](auto&) { return text(d.mac); });
    Add(kAdClass, "isVpn", "", [&d](auto&) { return Value(d.vpn); });
    Add(kAdClass, "isRoot", "", [&d](auto&) { return Value(d.root); });
    Add(kAdClass, "isDebug", "", [&d](auto&) { return Value(d.debug); });
    Add(kAdClass, "isAgency", "", [&d](auto&) { return Value(d.agency); });
    Add(kAdClass, "trackEvent", "ssss", [this, none](auto& a) {
        TrackEvent(a);
        return none;
    });
    Add(kAdClass, "setUk", "s", [this, none](auto& a) {
        uk_ = Text(a, 0);
        return none;
    });
    // These do nothing, but have to be in the table: an unknown method would log a warning on each
    // call.
    for (const char* m :
         {"showLaunchGameSplash", "cancelLaunchGameSplash", "openAd", "closeAd", "requestPermissions"})
        Add(kAdClass, m, "", [none](auto&) { return none; });
    for (const char* m : {"startAB", "startFine"}) Add(kAdClass, m, "s", [none](auto&) { return none; });

    // Network notices.
    Add(kNetworkClass, "registerNetworkChange", "", [this, none](auto&) {
        // Registering does not report the current state; notices follow only later changes and
        // SetNetworkReachable.
        networkRegistered_ = true;
        return none;
    });
    Add(kNetworkClass, "unregisterNetworkChange", "", [this, none](auto&) {
        networkRegistered_ = false;
        return none;
    });

    // WeChat.
    Add(kWeChatClass, "initSdk", "sb", [this, none](auto& a) {
        weChatInit_ = std::make_pair(Text(a, 0), std::get<bool>(a[1]));
        return none;
    });
    Add(kWeChatClass, "sA", "", [this, none](auto&) {
        Authorise();
        return none;
    });

    // The app's own package.
    Add(kPackageClass, "versionCode", "", [this](auto&) {
        // The first that exists wins: the version code of the settings, then the app's own, then 1
        // while no runtime is attached.
        return Value(settings_.device.versionCode.value_or(rt_ ? rt_->App().VersionCode() : 1));
    });
    Add(kPackageClass, "versionName", "", [this, text](auto&) {
        return text(rt_ ? rt_->App().VersionName() : std::string(engine::Application::kDefaultVersionName));
    });
    Add(kPackageClass, "packageName", "", [this, text](auto&) {
        return text(rt_ ? rt_->App().PackageName() : std::string(engine::Application::kDefaultPackageName));
    });
}

// ---- JavaSide ----

bool SimulatedJavaSide::OpenClass(const std::string& cls) {
    // A class opens when the table has it and it is not set to fail, so an unknown class fails
    // like one named in failClasses.
    if (failClasses_.count(cls) || !table_.count(cls)) return false;
    // Only the first opening is kept. It starts the count of afterOpenFrames, and opening the
    // class again must not push the configuration further back.
    if (cls == kAdClass && !adClassOpenedFrame_) adClassOpenedFrame_ = Frame();
    return true;
}

Value SimulatedJavaSide::CallStatic(const std::string& cls, const std::string& method,
                                    const std::vector<Arg>& args) {
    // Recorded before anything is checked, so calls of unknown methods or with wrong arguments can
    // be found by the expect steps too.
    recorder_.Record(RecordedCall{cls, method, args, Frame()});
    auto c = table_.find(cls);
    const MethodEntry* entry = nullptr;
    if (c != table_.end()) {
        auto m = c->second.find(method);
        if (m != c->second.end()) entry = &m->second;
    }
    if (!entry) {
        engine::Log::Warning("java sim: no method " + cls + "." + method + "; answering nothing");
        return {};
    }
    // Comparing the sizes first keeps entry->params[i] in range. For example, showMixtureAd("a1",
    // 1) gives the letters "si" against "sb": the call is logged as an error, the handler does not
    // run, and the answer is empty.
    bool match = entry->params.size() == args.size();
    for (std::size_t i = 0; match && i < args.size(); ++i) match = TypeLetter(args[i]) == entry->params[i];
    if (!match) {
        engine::Log::Error("java sim: " + cls + "." + method + " takes " + ParamsText(entry->params) +
                           ", called with " + ArgTypesText(args) + "; answering nothing");
        return {};
    }
    Method handler = entry->handler; // the handler may replace its own entry
    return handler(args);
}

void SimulatedJavaSide::OnAttached(engine::java::Bridge& bridge) {
    // The old listener must be removed while rt_ still points to the runtime it was added to,
    // which may be another one than the bridge's.
    StopListening();
    rt_ = &bridge.GetRuntime();
    StartListening();
}

void SimulatedJavaSide::OnDetached() {
    // Comes first because it needs rt_. Waiting messages and held preloads are thrown away, but
    // the recorder, the load attempts, the shown views and businessSent_ stay, so attaching again
    // does not repeat the automatic configuration.
    StopListening();
    pending_.clear();
    heldLoads_.clear();
    rt_ = nullptr;
}

void SimulatedJavaSide::OnFrame(const engine::TimeState& time) {
    if (!rt_) return;
    if (!businessSent_) {
        const BusinessSettings& b = settings_.business;
        // A given atFrame wins over afterOpenFrames. Otherwise, with the ad class first opened in
        // frame 12 and afterOpenFrames at 30, the configuration is due from frame 42 on. A
        // negative afterOpenFrames never falls due, and neither does a class that was not opened.
        bool due = b.atFrame ? time.frameCount >= static_cast<std::uint64_t>(*b.atFrame)
                             : b.afterOpenFrames >= 0 && adClassOpenedFrame_ &&
                                   time.frameCount >=
                                       *adClassOpenedFrame_ + static_cast<std::uint64_t>(b.afterOpenFrames);
        if (due) SendBusinessConfig();
    }
    std::vector<Pending> due;
    // The due messages leave the queue before any is posted, so a message scheduled while posting
    // can be added to pending_ without upsetting this loop.
    auto split = std::stable_partition(pending_.begin(), pending_.end(), [&](const Pending& p) {
        // Frame and time must both be reached. The small slack keeps rounding in the added-up
        // times from delaying a message by a whole frame.
        return !(time.frameCount >= p.dueFrame && time.unscaledTime + 1e-9 >= p.dueTime);
    });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(pending_.end()));
    pending_.erase(split, pending_.end());
    // Sent in the order they were scheduled, not by due time. When one long frame makes several
    // due together, an ad's steps still come out in sequence.
    std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) { return a.seq < b.seq; });
    for (Pending& p : due) Post(std::move(p.objectName), std::move(p.method), std::move(p.text));
}

// ---- scheduling ----

std::uint64_t SimulatedJavaSide::Frame() const { return rt_ ? rt_->Time().frameCount : 0; }

// Unscaled time, so ads load and play on while the game's time is paused or slowed.
double SimulatedJavaSide::Now() const { return rt_ ? rt_->Time().unscaledTime : 0; }

void SimulatedJavaSide::Schedule(PendingKind kind, std::string adId, std::string objectName,
                                 std::string method, std::string text, int frames, double seconds) {
    if (!rt_) return;
    Pending p;
    p.seq = nextSeq_++;
    // At least one frame lies between call and answer, so no answer is posted from this queue in
    // the frame of the call. Scheduled in frame 100 at 5.0 s with 1 frame and 2.0 s, a message
    // needs frame 101 and 7.0 s.
    p.dueFrame = Frame() + static_cast<std::uint64_t>(std::max(1, frames));
    p.dueTime = Now() + seconds;
    p.kind = kind;
    p.adId = std::move(adId);
    p.objectName = std::move(objectName);
    p.method = std::move(method);
    p.text = std::move(text);
    pending_.push_back(std::move(p));
}

// Removes only waiting messages of this kind and exact ad id; "*" has no special meaning here, and
// held preloads are kept elsewhere.
void SimulatedJavaSide::DropPending(PendingKind kind, std::string_view adId) {
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [&](const Pending& p) { return p.kind == kind && p.adId == adId; }),
                   pending_.end());
}

void SimulatedJavaSide::Post(std::string objectName, std::string method, std::string text) {
    if (!rt_) {
        engine::Log::Warning("java sim: detached; message " + objectName + "." + method + " not sent");
        return;
    }
    // The record takes copies, as the texts are moved into the bridge on the next line. Swapping
    // the two would record emptied texts.
    recorder_.Record(PostedMessage{objectName, method, text, Frame()});
    rt_->Java().SendMessage(std::move(objectName), std::move(method), std::move(text));
}

// ---- ads ----

const AdBehaviour& SimulatedJavaSide::BehaviourOf(const std::string& adId) const {
    auto it = settings_.perAd.find(adId);
    return it != settings_.perAd.end() ? it->second : settings_.ads;
}

// The first change to a single ad id gives it an entry of its own, copied from the common
// behaviour so that its other values stay the same.
AdBehaviour& SimulatedJavaSide::MutableBehaviour(const std::string& adId) {
    auto it = settings_.perAd.find(adId);
    if (it == settings_.perAd.end()) it = settings_.perAd.emplace(adId, settings_.ads).first;
    return it->second;
}

template <class F> void SimulatedJavaSide::ForAds(std::string_view adId, F change) {
    if (adId == "*") {
        // "*" changes the common behaviour and every entry already made; with the common one
        // alone, ads that have their own entry would keep the old value. Entries made later copy
        // the new one.
        change(settings_.ads);
        for (auto& [id, ad] : settings_.perAd) change(ad);
    } else {
        change(MutableBehaviour(std::string(adId)));
    }
}

void SimulatedJavaSide::SetShowScript(std::string_view adId, AdScript script) {
    ForAds(adId, [&](AdBehaviour& ad) { ad.show = script; });
}

void SimulatedJavaSide::SetLoadMode(std::string_view adId, LoadMode mode) {
    ForAds(adId, [&](AdBehaviour& ad) { ad.load = mode; });
}

void SimulatedJavaSide::SetFailFirst(std::string_view adId, int count) {
    // The count is compared with all preloads since the side was made, not those from now on.
    // After 3 preloads of an ad, a count of 2 fails none; 4 fails the next one.
    ForAds(adId, [&](AdBehaviour& ad) { ad.failFirst = std::max(0, count); });
}

void SimulatedJavaSide::SetViewMode(std::string_view adId, ViewMode mode) {
    ForAds(adId, [&](AdBehaviour& ad) { ad.view = mode; });
}

// Counts every preload call of the id, including held and failed ones, and looks it up without
// creating an entry.
int SimulatedJavaSide::LoadAttempts(const std::string& adId) const {
    auto it = loadAttempts_.find(adId);
    return it == loadAttempts_.end() ? 0 : it->second;
}

void SimulatedJavaSide::Preload(const std::string& adId) {
    int attempt = ++loadAttempts_[adId];
    const AdBehaviour& ad = BehaviourOf(adId);
    // failFirst goes before the load mode, even before Hold. With failFirst 2 and "ok", attempts 1
    // and 2 fail and attempt 3 loads.
    LoadMode mode = attempt <= ad.failFirst ? LoadMode::Fail : ad.load;
    if (mode == LoadMode::Hold) {
        // Each held call is a separate item, so two held preloads of one ad get two answers.
        heldLoads_.push_back(adId);
        return;
    }
    const char* message = mode == LoadMode::Succeed ? "MixtureLoaded" : "MixtureLoadFail";
    if (ad.loadFrames > 0)
        Schedule(PendingKind::Load, adId, kAdReceiver, message, adId, ad.loadFrames);
    else
        Schedule(PendingKind::Load, adId, kAdReceiver, message, adId, 1, ad.loadSeconds);
}

int SimulatedJavaSide::HeldLoads(std::string_view adId) const {
    return static_cast<int>(std::count_if(heldLoads_.begin(), heldLoads_.end(),
                                          [&](const std::string& id) { return adId == "*" || id == adId; }));
}

// Answers every held preload that fits, in the order they were made, and returns how many there
// were. The answers go out no earlier than the next frame and ignore loadSeconds and loadFrames.
int SimulatedJavaSide::AnswerHeldLoads(std::string_view adId, bool loaded) {
    int n = 0;
    std::vector<std::string> keep;
    for (auto& id : heldLoads_) {
        if (adId == "*" || id == adId) {
            Schedule(PendingKind::Load, id, kAdReceiver, loaded ? "MixtureLoaded" : "MixtureLoadFail", id, 1);
            ++n;
        } else {
            keep.push_back(std::move(id));
        }
    }
    heldLoads_ = std::move(keep);
    return n;
}

void SimulatedJavaSide::Show(const std::string& adId) {
    // A new show replaces the messages still waiting from an earlier one of the same ad; otherwise
    // the steps of both would mix.
    DropPending(PendingKind::Show, adId);
    const AdBehaviour& ad = BehaviourOf(adId);
    const auto& steps = ad.show.steps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Three steps over 2 s fall at 0, 1 and 2 s. A single step falls at 0, which also avoids
        // dividing by zero, and a script without steps sends nothing. The step at 0 s still waits
        // for the next frame.
        double at = steps.size() > 1
                        ? ad.showSeconds * static_cast<double>(i) / static_cast<double>(steps.size() - 1)
                        : 0;
        Schedule(PendingKind::Show, adId, kAdReceiver, MessageName(steps[i]), adId, 1, at);
    }
}

bool SimulatedJavaSide::ShowPending(std::string_view adId) const {
    return std::any_of(pending_.begin(), pending_.end(),
                       [&](const Pending& p) { return p.kind == PendingKind::Show && p.adId == adId; });
}

void SimulatedJavaSide::ShowView(const std::string& adId) {
    DropPending(PendingKind::View, adId);
    switch (BehaviourOf(adId).view) {
    case ViewMode::Show:
        // The view counts as shown from the call on, before its message is posted, so it can be
        // dismissed or clicked in the same frame.
        shownViews_.insert(adId);
        Schedule(PendingKind::View, adId, kAdReceiver, "MixtureViewShow", adId, 1);
        break;
    case ViewMode::Fail:
        shownViews_.erase(adId);
        Schedule(PendingKind::View, adId, kAdReceiver, "MixtureViewFail", adId, 1);
        break;
    // Sends nothing and leaves shownViews_ alone, so a view shown before remains shown.
    case ViewMode::None:
        break;
    }
}

void SimulatedJavaSide::DismissView(const std::string& adId) {
    // A view that is not shown gets no hide message; erase both tests and removes it.
    if (!shownViews_.erase(adId)) return;
    // Show and dismiss within one frame send only the hide message. That one is queued as Other,
    // so a new ShowView, which drops the View kind, cannot remove it.
    DropPending(PendingKind::View, adId);
    Schedule(PendingKind::Other, adId, kAdReceiver, "MixtureViewHide", adId, 1);
}

bool SimulatedJavaSide::ClickView(const std::string& adId) {
    if (!shownViews_.count(adId)) return false;
    Schedule(PendingKind::Other, adId, kAdReceiver, "MixtureViewClick", adId, 1);
    return true;
}

// ---- business configuration ----

void SimulatedJavaSide::SendBusinessConfig() { SendBusinessConfig(settings_.business.config); }

void SimulatedJavaSide::SendBusinessConfig(std::string text) {
    // Every way of sending comes through here, so a configuration sent by a script step also
    // cancels the automatic one in OnFrame.
    businessSent_ = true;
    Post(kAdReceiver, "BusinessCallback", std::move(text));
}

// ---- device ----

std::string SimulatedJavaSide::OaId() const {
    // An id from the settings is used as it is, without a check of its form.
    if (settings_.device.oaid) return *settings_.device.oaid;
    // A stable id of the OAID's shape, made from the Android id.
    std::string h = androidId_ + androidId_;
    // The id 0123456789abcdef doubled gives 32 digits and the result
    // 01234567-89ab-cdef-0123-456789abcdef. An id from the settings may have another length, so
    // resize cuts it or fills it up with zeros.
    h.resize(32, '0');
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" +
           h.substr(20, 12);
}

void SimulatedJavaSide::LoadAndroidId() {
    // An id from the settings is neither checked nor stored, so the stored one is back in use when
    // the setting is removed.
    if (!settings_.device.androidId.empty()) {
        androidId_ = settings_.device.androidId;
        return;
    }
    engine::DataFolder& data = rt_->Data();
    if (auto stored = data.Read(kAndroidIdFile)) {
        std::string id = Trimmed(*stored);
        if (IsHex16(id)) {
            androidId_ = id;
            return;
        }
        engine::Log::Warning("java sim: the stored Android id is not 16 hex digits; making a new one");
    }
    // 8 bytes give the 16 digits that IsHex16 asks for on the next start. If storing fails, the id
    // still holds for this run, but the next start makes another.
    androidId_ = RandomHex(8);
    std::string error;
    if (!data.AtomicReplace(kAndroidIdFile, androidId_ + "\n", &error))
        engine::Log::Warning("java sim: the Android id could not be stored: " + error);
}

// ---- analytics ----

void SimulatedJavaSide::TrackEvent(const std::vector<Arg>& args) {
    TrackedEvent e = TrackedEvent::Parse(Text(args, 0), Text(args, 1), Text(args, 2), Text(args, 3));
    e.frame = Frame();
    if (!e.paramsValid)
        engine::Log::Warning("java sim: trackEvent " + e.name +
                             ": the parameters are not a JSON object: " + e.paramsText);
    // Must come before the record, which moves the event away. Events with unreadable parameters
    // take both steps too.
    WriteAnalyticsLine(e);
    recorder_.Record(std::move(e));
}

void SimulatedJavaSide::WriteAnalyticsLine(const TrackedEvent& e) {
    if (!rt_) return;
    // The ordered type keeps the members in the order they are set here and, for the parameters,
    // in the order they arrived; the plain json type would sort them by name.
    nlohmann::ordered_json line;
    line["name"] = e.name;
    line["eventId"] = e.eventId;
    line["configVersion"] = e.configVersion;
    if (!e.paramsValid) {
        line["params"] = nullptr;
        line["paramsText"] = e.paramsText;
    } else if (e.paramsText.empty()) {
        line["params"] = nlohmann::ordered_json::object();
    } else {
        // parse throws on bad text, so this branch depends on paramsValid having been set
        // correctly by TrackedEvent::Parse.
        line["params"] = nlohmann::ordered_json::parse(e.paramsText);
    }
    line["frame"] = e.frame;

    engine::DataFolder& data = rt_->Data();
    std::ofstream out;
    if (data.Create()) out.open(data.Path() / kAnalyticsFile, std::ios::binary | std::ios::app);
    // Written without indentation, so each event is one line. The replace handler puts a
    // substitute character for invalid UTF-8, where the default would throw.
    if (out.is_open()) out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out.flush();
    if (!out.good() && !analyticsWarned_) {
        analyticsWarned_ = true;
        engine::Log::Warning("java sim: cannot append to " + (data.Path() / kAnalyticsFile).string());
    }
}

// ---- network ----

void SimulatedJavaSide::StartListening() {
    // A listener id of 0 means "none", so calling this twice does not add a second listener.
    if (!rt_ || networkListener_) return;
    // Remembers the state at the start, so that only changes from here on count as changes.
    reachable_ = rt_->GetNetwork().IsReachable();
    networkListener_ = rt_->GetNetwork().AddListener(
        [this](engine::Reachability r) { OnReachability(r != engine::Reachability::NotReachable); });
}

void SimulatedJavaSide::StopListening() {
    if (rt_ && networkListener_) rt_->GetNetwork().RemoveListener(networkListener_);
    networkListener_ = 0;
}

void SimulatedJavaSide::OnReachability(bool reachable) {
    // Moving from one reachable kind to another is no change for the Java side, which knows only
    // on and off. The flag keeps out changes made by SetNetworkReachable, which sends its own
    // notice.
    if (settingNetwork_ || reachable == reachable_) return;
    reachable_ = reachable;
    if (networkRegistered_) Post(kNetworkReceiver, reachable ? "NetworkAvailable" : "NetworkUnAvailable");
}

void SimulatedJavaSide::SetNetworkReachable(bool on) {
    if (!rt_) return;
    engine::Network& net = rt_->GetNetwork();
    // Mutes this side's own listener while the network is set; otherwise a real change would be
    // reported twice.
    settingNetwork_ = true;
    if (!on)
        net.Set(engine::Reachability::NotReachable);
    else if (!net.IsReachable())
        net.Set(engine::Reachability::LocalNetwork);
    settingNetwork_ = false;
    // Set by hand because the muted listener did not do it. The notice then goes out even when the
    // state was already the same, as long as the app is registered.
    reachable_ = on;
    if (networkRegistered_) Post(kNetworkReceiver, on ? "NetworkAvailable" : "NetworkUnAvailable");
}

// ---- WeChat ----

void SimulatedJavaSide::SetWeChatCode(std::string code) {
    // Applies to later authorisations; an answer already queued keeps the text it was scheduled
    // with.
    settings_.wechat.answer = WeChatAnswer::Code;
    settings_.wechat.code = std::move(code);
}

void SimulatedJavaSide::SetWeChatFailure(std::string message) {
    settings_.wechat.answer = WeChatAnswer::Fail;
    settings_.wechat.failure = std::move(message);
}

void SimulatedJavaSide::SetWeChatSilent() { settings_.wechat.answer = WeChatAnswer::Silent; }

// Queues the answer that fits the setting at the time of the call; with Silent neither branch
// applies and the app gets no answer.
void SimulatedJavaSide::Authorise() {
    const WeChatSettings& w = settings_.wechat;
    if (w.answer == WeChatAnswer::Code)
        Schedule(PendingKind::Other, "", kWeChatReceiver, "WAuthSuccess", w.code, w.frames);
    else if (w.answer == WeChatAnswer::Fail)
        Schedule(PendingKind::Other, "", kWeChatReceiver, "WAuthFailure", w.failure, w.frames);
}

// ---- attaching ----

std::shared_ptr<SimulatedJavaSide> AttachTo(engine::Runtime& rt, const nlohmann::json& settings) {
    // The bridge and the caller get the same object; the returned pointer lets the caller steer
    // the side and read its record.
    auto side = std::make_shared<SimulatedJavaSide>(rt, SimSettings::FromJson(settings));
    rt.Java().Attach(side);
    return side;
}

} // namespace host::java_sim
