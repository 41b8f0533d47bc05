/*
 * Keeps a player's account as JSON in the state of a token and answers the requests that read or
 * change it. Endpoints binds the handlers to their methods and paths, and the bound handlers keep
 * the object alive. Apart from the avatar, a handler first runs Check, then reads its query or
 * body, works on the user state and wraps the result with Success or Refused. Login goes through
 * the store itself, because it has to find or issue the token, while the later requests reach
 * their user through the Context. BalanceOf serves both the balance lists and the withdrawals, so
 * they agree on the amount a user starts with.
 */
#include "devserver/AccountEndpoints.h"

#include "devserver/GameEndpoints.h"
#include "devserver/ReplyCodes.h"
#include "devserver/Server.h"
#include "devserver/Tokens.h"
#include "devserver/UserStateStore.h"
#include "devserver/WireCipher.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <random>

namespace devserver {

namespace {

using nlohmann::json;

constexpr const char* kLogin = "/api/v1/login/visitor";
constexpr const char* kBalances = "/api/v1/account/multiBalances";
constexpr const char* kTierList = "/api/v1/withdrawals/amountType";
// Differs from kWithdraw only by the final "s": this one lists past withdrawals, the other makes
// one.
constexpr const char* kHistory = "/api/v1/withdrawals";
constexpr const char* kWithdraw = "/api/v1/withdrawal";
constexpr const char* kWeChatLogin = "/api/v1/userWxAppLogin";
// Used twice: as the path of the Avatar handler and inside the avatar address WeChatLogin hands
// out, so both change together.
constexpr const char* kAvatar = "/api/v1/wxAvatar";
constexpr const char* kActivated = "/api/v1/cb/activated";

// The cash a withdrawal pays out, as the records name it.
constexpr const char* kCashAsset = "RMB";

// A 1x1 PNG: the avatar picture of every WeChat user of this server.
constexpr unsigned char kAvatarPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9c, 0x63, 0xf8, 0xb0, 0xc0, 0xe0, 0x3f, 0x00, 0x07, 0x04, 0x02, 0xc0, 0xf6, 0xba,
    0xb6, 0x48, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Login compares this text with the stored "lastDay" to notice a new day. Changing the format
// would make the next login of each known user count as a new day.
std::string Today(const Context& context) { return ServerClock::LocalText(context.Now(), "%Y-%m-%d"); }
std::string DateTime(const Context& context) {
    return ServerClock::LocalText(context.Now(), "%Y-%m-%d %H:%M:%S");
}

std::string RandomHex(int digits) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device device;
    std::string text;
    // Takes the low four bits of a fresh random value for each digit, so the result has exactly
    // `digits` lowercase characters.
    for (int i = 0; i < digits; ++i) text.push_back(kHex[device() & 0xf]);
    return text;
}

// "a=1&b=&c=x&" as a map; the first of repeated names wins, a part without "=" has an empty value.
std::map<std::string, std::string> QueryFields(const std::string& query) {
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    // The `<=` lets one more round run when the text ends in "&". For "a=1&b=&c=x&", 11 characters
    // long, start reaches 11, the part is empty and skipped, and start becomes 12, which ends the
    // loop.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        std::string part = query.substr(start, end - start);
        if (!part.empty()) {
            std::size_t eq = part.find('=');
            // Splits at the first "=", so "k=a=b" gives "k" the value "a=b". Without "=",
            // substr(0, npos) takes the whole part as the name. emplace leaves an existing name
            // untouched, which is why the first one wins.
            fields.emplace(part.substr(0, eq), eq == std::string::npos ? std::string() : part.substr(eq + 1));
        }
        start = end + 1;
    }
    return fields;
}

// An absent field and an empty one both come back as empty text, so callers treat them alike.
std::string Field(const std::map<std::string, std::string>& fields, const char* name) {
    auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

// A JSON member as text: a text as it is, null or absent as empty, anything else as its JSON.
std::string Text(const json& object, const char* name) {
    // On a JSON value that is not an object, find gives end(), so such a value reads as empty text
    // instead of throwing. A number 5 becomes "5".
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

json Success(json data) {
    json r = json::object();
    r["code"] = 0;
    r["msg"] = "success";
    r["data"] = std::move(data);
    return r;
}

// Carries no "data" member, unlike Success. Activated also uses it, with code 0, for a success
// that has nothing to return.
json Refused(int code, const std::string& msg) {
    json r = json::object();
    r["code"] = code;
    r["msg"] = msg;
    return r;
}

json TierRecord(const WithdrawTier& tier) {
    // The amount is in yuan and coinAmount in units of the asset: a tier of 3000 is listed as 0.3.
    // The bill status and the empty creation time are fixed, as a tier is an offer and not a
    // withdrawal made.
    return {{"amount", tier.Amount()},
            {"paymentType", tier.paymentType},
            {"assetType", kCashAsset},
            {"billStatus", 0},
            {"createTime", ""},
            {"symbol", tier.symbol},
            {"type", 0},
            {"coinAmount", tier.coinAmount},
            {"id", tier.id},
            {"fewFlag", tier.fewFlag},
            {"times", tier.times},
            {"needSignDay", tier.needSignDay},
            {"adTimes", tier.adTimes},
            {"duration", tier.duration}};
}

} // namespace

std::shared_ptr<AccountEndpoints> AccountEndpoints::Create(UserStateStore& store,
                                                           std::vector<BalanceKind> balances,
                                                           std::vector<WithdrawTier> tiers) {
    // The constructor is private, so std::make_shared couldn't reach it. The object must be owned
    // by a shared_ptr because Endpoints calls shared_from_this.
    return std::shared_ptr<AccountEndpoints>(
        new AccountEndpoints(store, std::move(balances), std::move(tiers)));
}

void AccountEndpoints::RegisterBuiltin(Server& server) {
    std::string error;
    std::vector<BalanceKind> balances;
    // A table that fails to load doesn't stop the registration: the error text is dropped and
    // three balance types starting at 0 take its place.
    if (auto table = GameTable::Load(GameEndpoints::DefaultTableFile(), error))
        balances = table->Balances();
    else
        balances = {{0, "GOLD", 0}, {3, "YUANBAO", 0}, {8, "RMB", 0}};
    // The shared_ptr returned by Create is gone after this statement; the object lives on through
    // the handlers that Register adds.
    Create(server.States(), std::move(balances))->Register(server);
}

std::vector<WithdrawTier> AccountEndpoints::DefaultTiers() {
    std::vector<WithdrawTier> tiers;
    for (const char* payment : {"Wechat", "Zhifubao"}) {
        // `payment` is a plain char pointer, so one side is made a std::string to compare the text
        // and not the addresses. The prefix keeps the ids of the two payment types apart, and
        // since withdrawals are counted by tier id, each type has its own limit.
        const std::string prefix = payment == std::string("Wechat") ? "wx-" : "zfb-";
        // A tier of 3000 / 10000 = 0.3 yuan, flagged for new players and limited to one
        // withdrawal. Within a payment type these defaults all differ in cash amount, so an amount
        // picks out a single tier.
        tiers.push_back({prefix + "gold-3000", payment, "GOLD", 0, 3000, 1, 1, 0, 0, 0});
        tiers.push_back({prefix + "gold-50000", payment, "GOLD", 0, 50000, 0, 0, 3, 10, 0});
        tiers.push_back({prefix + "gold-100000", payment, "GOLD", 0, 100000, 0, 0, 7, 30, 0});
        tiers.push_back({prefix + "gold-300000", payment, "GOLD", 0, 300000, 0, 0, 15, 60, 1800});
        tiers.push_back({prefix + "yuanbao-5000", payment, "YUANBAO", 3, 5000, 0, 0, 0, 0, 0});
        tiers.push_back({prefix + "yuanbao-200000", payment, "YUANBAO", 3, 200000, 0, 0, 7, 0, 0});
    }
    return tiers;
}

std::vector<Endpoint> AccountEndpoints::Endpoints() {
    // Each handler captures this shared_ptr, so the object can't be destroyed while a server still
    // holds one of its endpoints. The call needs an object already owned by a shared_ptr, as
    // Create makes it.
    auto self = shared_from_this();
    auto bind = [self](Reply (AccountEndpoints::*method)(const RecordedRequest&, Context&)) {
        return [self, method](const RecordedRequest& r, Context& c) { return ((*self).*method)(r, c); };
    };
    return {{"POST", kLogin, bind(&AccountEndpoints::Login)},
            {"GET", kBalances, bind(&AccountEndpoints::Balances)},
            {"GET", kTierList, bind(&AccountEndpoints::TierList)},
            {"GET", kHistory, bind(&AccountEndpoints::History)},
            {"POST", kWithdraw, bind(&AccountEndpoints::Withdraw)},
            {"POST", kWeChatLogin, bind(&AccountEndpoints::WeChatLogin)},
            {"GET", kAvatar, bind(&AccountEndpoints::Avatar)},
            {"GET", kActivated, bind(&AccountEndpoints::Activated)}};
}

void AccountEndpoints::Register(Server& server) {
    for (Endpoint& e : Endpoints()) server.AddEndpoint(std::move(e));
}

std::optional<Reply> AccountEndpoints::Check(const RecordedRequest& request, const Context& context,
                                             bool anonymous) const {
    if (!anonymous) {
        // The token is tested before the sign, so a request wrong in both gets 401 and not 403.
        if (context.Token().empty()) return Reply::Error(401, 401, "no token");
        if (!Tokens::Issued(context.State())) return Reply::Error(401, 401, "unknown token");
    }
    // Only the method decides what is signed. WeChatLogin is a POST with its code in the query, so
    // its sign covers the body, and with an empty body the sign must be empty.
    const std::string signedText = request.method == "GET" ? request.Query() : request.body;
    const std::string expected = signedText.empty() ? std::string() : WireCipher::Md5Hex(signedText);
    // A missing header counts as an empty sign, which matches only when there is nothing to sign.
    // The texts are compared exactly, so the hex digits must have the case Md5Hex gives.
    if (request.Header("sign").value_or("") != expected) return Reply::Error(403, 403, "bad sign");
    return std::nullopt;
}

double AccountEndpoints::BalanceOf(const json& user, int awardType) const {
    // Stays 0 for a type that balances_ doesn't list.
    double initial = 0;
    for (const auto& kind : balances_)
        if (kind.awardType == awardType) initial = kind.initial;
    auto balances = user.find("balances");
    if (balances == user.end() || !balances->is_object()) return initial;
    auto it = balances->find(std::to_string(awardType));
    // A stored number wins over the initial amount; a missing or non-numeric entry falls back to
    // it. A user whose balance was never stored therefore follows a change of the configured
    // initial amount.
    return it != balances->end() && it->is_number() ? it->get<double>() : initial;
}

// The list inside the login's user record. The Balances endpoint reports the same amounts under
// other member names, so a new balance member may be needed in both.
json AccountEndpoints::BalanceList(const json& user) const {
    json list = json::array();
    for (const auto& kind : balances_)
        list.push_back({{"awardType", kind.awardType},
                        {"currency", kind.currency},
                        {"amount", BalanceOf(user, kind.awardType)}});
    return list;
}

Reply AccountEndpoints::Login(const RecordedRequest& request, Context& context) {
    if (auto refusal = Check(request, context, true)) return *refusal;
    // The last argument turns exceptions off: broken JSON gives a discarded value, which the next
    // line refuses with 400.
    const json body = json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return Reply::Error(400, 400, "bad body");
    const std::string aid = Text(body, "aid");

    // Held until the return, so it covers the search, the issue and the update. Without it, two
    // first logins with the same id could both find nothing and create two users.
    std::lock_guard lock(loginMutex_);
    std::string token;
    // An empty id skips the search, so logins without one are never merged into one user.
    // Otherwise the users are read one after another until the first with this id.
    if (!aid.empty())
        for (const std::string& known : store_.Tokens()) {
            const json user = store_.Get(known);
            // The contains test has to come before user["account"]: `user` is const, and reading a
            // missing key of a const JSON object is undefined.
            if (Tokens::Issued(user) && user.contains("account") && Text(user["account"], "aid") == aid) {
                token = known;
                break;
            }
        }
    if (token.empty()) token = Tokens::Issue(store_);

    const long long now = ServerClock::Millis(context.Now());
    json user;
    store_.Update(token, [&](json& state) {
        json& account = state["account"];
        // Indexing a missing "account" creates a null, so this is true on a user's first login.
        // Later logins keep the uk, the creation time and the WeChat name and avatar.
        if (!account.is_object()) {
            const std::string uk = RandomHex(16);
            std::string invitation = uk.substr(0, 6);
            for (char& c : invitation) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            account = {
                {"aid", aid},   {"uk", uk},           {"createTime", DateTime(context)}, {"nickname", ""},
                {"avatar", ""}, {"thirdPartType", 0}, {"invitationCode", invitation},    {"activeDay", 0},
                {"lastDay", ""}};
        }
        // The device's facts of its latest login.
        account["country"] = Text(body, "country");
        account["timezone"] = Text(body, "timezone");
        account["appkey"] = Text(body, "appkey");
        const std::string today = Today(context);
        // Counts the distinct days with a login, not a streak: a gap doesn't reset it, and a
        // second login on the same day changes nothing. A new account has an empty lastDay and
        // activeDay 0, so its first login makes it 1.
        if (account.value("lastDay", std::string()) != today) {
            account["lastDay"] = today;
            account["activeDay"] = account.value("activeDay", 0) + 1;
        }
        // Copies the finished state out, so the reply below is built from one snapshot after the
        // update has ended.
        user = state;
    });

    // Refers into the const snapshot, so each key read below must be set in the new account above
    // or by the lines after it.
    const json& account = user["account"];
    const std::string stamp = std::to_string(now);
    json info = {{"gender", ""},
                 {"age", 0},
                 {"country", account["country"]},
                 {"currency", "CNY"},
                 {"setCurrencyCount", "0"},
                 {"timezone", account["timezone"]},
                 {"invitationCode", account["invitationCode"]},
                 {"createTime", account["createTime"]},
                 {"uk", account["uk"]},
                 {"nickname", account["nickname"]},
                 {"avatar", account["avatar"]},
                 {"thirdPartType", account["thirdPartType"]},
                 {"activeDay", account["activeDay"]},
                 {"balanceInfos", BalanceList(user)},
                 {"loginTimeStamp", stamp}};
    // Several members stand both here and inside userInfo. They are read from the same account and
    // stamp, so the two places agree.
    json data = {{"token", token},
                 {"userInfo", std::move(info)},
                 {"uk", account["uk"]},
                 {"thirdPartType", account["thirdPartType"]},
                 {"activeDay", account["activeDay"]},
                 {"loginTimeStamp", stamp}};
    return Reply::Json(Success(std::move(data)));
}

Reply AccountEndpoints::Balances(const RecordedRequest& request, Context& context) {
    if (auto refusal = Check(request, context, false)) return *refusal;
    const json user = context.State();
    json list = json::array();
    // Goes through the configured types and not the stored ones, so a user who never spent
    // anything still gets a full list.
    for (const auto& kind : balances_)
        list.push_back({{"symbol", kind.currency},
                        {"currentCoin", BalanceOf(user, kind.awardType)},
                        {"coinAssetType", kind.currency}});
    return Reply::Json(Success(std::move(list)));
}

Reply AccountEndpoints::TierList(const RecordedRequest& request, Context& context) {
    if (auto refusal = Check(request, context, false)) return *refusal;
    const auto fields = QueryFields(request.Query());
    const std::string payment = Field(fields, "paymentType");
    const std::string asset = Field(fields, "costAssetType");
    json list = json::array();
    // The payment type must match exactly, and without one no built-in tier matches. An absent
    // asset means no filter: "Wechat" alone gives six built-in tiers, with "GOLD" four and with
    // "YUANBAO" two.
    for (const auto& tier : tiers_)
        if (tier.paymentType == payment && (asset.empty() || tier.symbol == asset))
            list.push_back(TierRecord(tier));
    return Reply::Json(Success(std::move(list)));
}

Reply AccountEndpoints::History(const RecordedRequest& request, Context& context) {
    if (auto refusal = Check(request, context, false)) return *refusal;
    json list = context.State().value("withdrawals", json::array());
    // A user without withdrawals gets an empty list, not an error. The records go out as stored,
    // so they include the "tierId" that the reply to the withdrawal leaves out.
    return Reply::Json(Success(list.is_array() ? list : json::array()));
}

Reply AccountEndpoints::Withdraw(const RecordedRequest& request, Context& context) {
    if (auto refusal = Check(request, context, false)) return *refusal;
    const json body = json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return Reply::Error(400, 400, "bad body");
    const std::string payment = Text(body, "paymentTypeCode");
    auto amountIt = body.find("paymentAmount");
    if (payment.empty()) return Reply::Error(400, 400, "no paymentTypeCode");
    // The order matters: the end test guards the access and the type test guards get<double>. Zero
    // and negative amounts are refused, so a withdrawal can't add to a balance.
    if (amountIt == body.end() || !amountIt->is_number() || !(amountIt->get<double>() > 0))
        return Reply::Error(400, 400, "paymentAmount must be a number above 0");
    const double amount = amountIt->get<double>();

    // The tiers of that payment type and cash amount (a float on the client's side, so nearly equal).
    std::vector<const WithdrawTier*> matching;
    // A client's float 0.3 arrives as about 0.300000012, which is off by far less than 0.0001. The
    // pointers stay valid because tiers_ isn't changed after construction.
    for (const auto& tier : tiers_)
        if (tier.paymentType == payment && std::fabs(tier.Amount() - amount) < 1e-4)
            matching.push_back(&tier);
    if (matching.empty()) return Reply::Json(Refused(ReplyCode::kNoSuchTier, "没有这个提现档位"));

    json response;
    // The limit, the balance and the deduction are all worked out on the same user value in one
    // update. Split over several updates, a second withdrawal could come between the test and the
    // payment.
    context.UpdateState([&](json& user) {
        if (!user["withdrawals"].is_array()) user["withdrawals"] = json::array();
        // This reference stays good when "balances" is added to the user below, as the JSON object
        // is a std::map and inserting a key doesn't move the other values.
        json& done = user["withdrawals"];
        auto usedUp = [&](const WithdrawTier& tier) {
            // Zero means no limit. With times 1, as for "gold-3000", one stored record of that
            // tier makes 1 >= 1 and closes it.
            if (tier.times <= 0) return false;
            int made = 0;
            for (const auto& w : done)
                if (w.value("tierId", std::string()) == tier.id) ++made;
            return made >= tier.times;
        };
        // The first tier still open whose asset covers the cost.
        const WithdrawTier* chosen = nullptr;
        // Tells the two refusals apart: true means some tier was still open but its asset was too
        // low, false means each matching tier has reached its limit.
        bool anyOpen = false;
        for (const WithdrawTier* tier : matching) {
            if (usedUp(*tier)) continue;
            anyOpen = true;
            // An exact match is enough: a balance of 3000 pays a tier of 3000 and leaves 0. When
            // several tiers match, their order in tiers_ decides which asset is spent.
            if (BalanceOf(user, tier->awardType) >= tier->coinAmount) {
                chosen = tier;
                break;
            }
        }
        if (!chosen) {
            response = anyOpen ? Refused(ReplyCode::kBalanceTooLow, "余额不足")
                               : Refused(ReplyCode::kTierUsedUp, "该档位提现次数已用完");
            // Leaves only the lambda; the refusal still goes out at the end of the method. No
            // balance has been changed and no record added by then.
            return;
        }
        if (!user["balances"].is_object()) user["balances"] = json::object();
        // With no stored balance yet, BalanceOf gives the initial amount, so the first withdrawal
        // stores the initial amount less the cost, for example 5000 - 3000 = 2000.
        user["balances"][std::to_string(chosen->awardType)] =
            BalanceOf(user, chosen->awardType) - chosen->coinAmount;
        // "amount" is the cash in yuan and "costAmount" the asset spent, rounded to a whole
        // number: "gold-3000" gives 0.3 and 3000.
        json record = {{"id", "w-" + RandomHex(12)},
                       {"amount", chosen->Amount()},
                       {"paymentTypeCode", payment},
                       {"assetType", kCashAsset},
                       {"billStatus", 1},
                       {"createTime", DateTime(context)},
                       {"symbol", chosen->symbol},
                       {"paymentAccount", Text(body, "paymentAccount")},
                       {"paymentName", Text(body, "paymentName")},
                       {"costAssetType", chosen->symbol},
                       {"costAmount", static_cast<long long>(std::llround(chosen->coinAmount))},
                       {"fee", 0}};
        // Copied before "tierId" is added, so the client doesn't see that member. The stored
        // record needs it, because usedUp counts by it.
        response = Success(record);
        record["tierId"] = chosen->id;
        done.push_back(std::move(record));
    });
    return Reply::Json(response);
}

Reply AccountEndpoints::WeChatLogin(const RecordedRequest& request, Context& context) {
    if (auto refusal = Check(request, context, false)) return *refusal;
    // The code is read from the query although this is a POST; the body isn't parsed.
    const std::string code = Field(QueryFields(request.Query()), "code");
    if (code.empty()) return Reply::Error(400, 400, "no code");
    // The same code always gives the same WeChat user.
    const std::string id = WireCipher::Md5Hex(code).substr(0, 8);
    // Uses the address the client itself called, so the picture can be fetched from the same
    // place. The fallback has no port.
    const std::string host = request.Header("Host").value_or("127.0.0.1");
    json wx = {{"nickname", "微信用户" + id.substr(0, 4)},
               {"avatar", "http://" + host + kAvatar + "?id=" + id}};
    // Only these three members change, and an account that is missing is started as an empty
    // object. Later logins of this user then report the new name and avatar.
    context.UpdateState([&](json& user) {
        json& account = user["account"];
        if (!account.is_object()) account = json::object();
        account["nickname"] = wx["nickname"];
        account["avatar"] = wx["avatar"];
        account["thirdPartType"] = 1;
    });
    // `wx` may be moved only here, after the update has read it.
    return Reply::Json(Success(std::move(wx)));
}

Reply AccountEndpoints::Avatar(const RecordedRequest&, Context&) {
    Reply reply;
    reply.headers = {{"Content-Type", "image/png"}};
    // The length is passed because the picture contains zero bytes, at which a plain C string
    // would end. The "id" in the address isn't read, so each user gets the same picture.
    reply.body.assign(reinterpret_cast<const char*>(kAvatarPng), sizeof kAvatarPng);
    return reply;
}

Reply AccountEndpoints::Activated(const RecordedRequest& request, Context& context) {
    if (auto refusal = Check(request, context, false)) return *refusal;
    const auto fields = QueryFields(request.Query());
    const std::string appkey = Field(fields, "appkey");
    if (appkey.empty()) return Reply::Error(400, 400, "no appkey");
    const std::string type = Field(fields, "eventType");
    std::size_t used = 0;
    long long eventType = 0;
    try {
        // stoll stops at the first character it can't use and reports how many it read: "12x"
        // gives 12 with used 2, which differs from the size 3 and is refused below. Text without a
        // number, or one out of range, throws.
        eventType = std::stoll(type, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // The empty test is needed on its own: for an empty text both `used` and the size are 0, so
    // the comparison alone would let it pass.
    if (type.empty() || used != type.size())
        return Reply::Error(400, 400, "eventType must be a whole number");

    std::string device = "unknown";
    // The order is the preference: the first non-empty id names the device, and the later ones are
    // ignored.
    for (const char* name : {"androidid", "oaId", "imei", "mac"}) {
        const std::string value = Field(fields, name);
        if (!value.empty()) {
            device = value;
            break;
        }
    }
    const long long now = ServerClock::Millis(context.Now());
    context.UpdateState([&](json& user) {
        // Indexing creates the missing levels on the way down. The number is turned back into text
        // for the key, so "07" and "7" share one counter.
        json& step = user["activations"][appkey][device][std::to_string(eventType)];
        // A new step starts at count 0 and is raised just below, so its first report gives count 1
        // with equal "first" and "last". A repeat raises the count and "last" but keeps "first".
        if (!step.is_object()) step = {{"count", 0}, {"first", now}};
        step["count"] = step.value("count", 0) + 1;
        step["last"] = now;
    });
    return Reply::Json(Refused(0, "success"));
}

} // namespace devserver
