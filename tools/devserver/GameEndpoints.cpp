/*
 * Answers the game requests: each passes Open, which checks table, token and sign and deciphers
 * the body, and the game-specific ones go on to OpenGame for the rules of their game code.
 * Handlers that change state check and change it inside one UpdateState callback, where GameState
 * first rolls the day over, and most then describe the result with Data. Answer enciphers the
 * reply, game-level refusals included, while Open's refusals go out as plain errors. The table is
 * not changed after creation; mutex_ guards the seen requests and the random generator, which
 * concurrent requests share.
 */
#include "devserver/GameEndpoints.h"

#include "devserver/ReplyCodes.h"
#include "devserver/Server.h"
#include "devserver/Tokens.h"
#include "devserver/WireCipher.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

#ifndef LC_DEVSERVER_GAMES_FILE
// A relative path, so without a build-time definition the table is looked up from the working
// directory.
#define LC_DEVSERVER_GAMES_FILE "tools/devserver/games.json"
#endif

namespace devserver {

namespace {

using nlohmann::json;

constexpr const char* kStart = "/api/v1/game/start";
constexpr const char* kFinished = "/api/v1/game/finished";
constexpr const char* kDoubled = "/api/v1/game/doubled";
constexpr const char* kDailyTask = "/api/v1/game/dailyTask";
constexpr const char* kStat = "/api/v1/stat";

// Strips blanks from both ends; a body of blanks alone becomes empty, which Open then treats as
// having no cipher text.
std::string Trim(std::string_view text) {
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return std::string(text);
}

// Taken from the arrival time, not the present moment, so one request stays on one day even if
// midnight passes while it is handled.
std::string Today(const Context& context) { return ServerClock::LocalText(context.Now(), "%Y-%m-%d"); }

// A number as a whole-number text when it is one.
std::string NumberText(double v) {
    // The bound keeps the cast within long long. 3.0 gives "3", while 2.5 goes through the JSON
    // writer and gives "2.5".
    if (std::floor(v) == v && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    return json(v).dump();
}

// An extension field as text: unset (absent, null, empty text, or not a text or number) gives nullopt.
std::optional<std::string> Field(const json& extensions, const std::string& name) {
    if (!extensions.is_object()) return std::nullopt;
    auto it = extensions.find(name);
    if (it == extensions.end()) return std::nullopt;
    if (it->is_string()) {
        if (it->get_ref<const std::string&>().empty()) return std::nullopt;
        return it->get<std::string>();
    }
    // The number 3 and the text "3" give the same field text, so rules and keys need not care
    // which form was sent.
    if (it->is_number()) return NumberText(it->get<double>());
    return std::nullopt;
}

// Every match field must be set and equal one of its texts, and every unset field must be missing.
// A rule with both lists empty therefore matches any request.
bool Matches(const AwardRule& rule, const json& extensions) {
    for (const auto& [field, texts] : rule.match) {
        auto value = Field(extensions, field);
        if (!value) return false;
        // "*" accepts any value, but the field must still be set, since an unset one has already
        // failed above.
        auto accepts = [&](const std::string& text) { return text == "*" || text == *value; };
        if (std::none_of(texts.begin(), texts.end(), accepts)) return false;
    }
    for (const auto& field : rule.unset)
        if (Field(extensions, field)) return false;
    return true;
}

// A whole decimal number (digits only, at most 18) in its plain form, leading zeros dropped; nullopt
// for anything else.
std::optional<std::string> WholeDecimal(const std::optional<std::string>& text) {
    // Eighteen digits always fit in long long. The plain form matters for the payout keys: "07"
    // and "7" both become "7" and so share one record.
    if (!text || text->empty() || text->size() > 18) return std::nullopt;
    long long n = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
    // from_chars takes a leading minus and stops at the first character that is no digit, so "-5"
    // and "5x" parse without an error code and are refused by the other two tests.
    if (ec != std::errc() || end != text->data() + text->size() || (*text)[0] == '-') return std::nullopt;
    return std::to_string(n);
}

constexpr const char* kSettled = "settled";   // {"<field>=<value>,...": true}: payouts made once
constexpr const char* kPerValue = "perValue"; // {"<field>": {"<value>": payouts}}

// What makes a payout of `rule` unique or capped: the values of the fields it names, checked to be
// whole decimal numbers. An error text naming the first field that is not one.
struct SettledKey {
    std::string once; // "cityId=3,punchId=2"; empty when the rule pays more than once
    std::vector<std::pair<std::string, std::string>> values; // perValueLimit fields and their values
    // Empty when every named field was usable; Finished answers 400 with the text otherwise.
    std::string error;
};

SettledKey SettledKeyOf(const AwardRule& rule, const json& extensions) {
    SettledKey key;
    for (const auto& field : rule.oncePer) {
        auto value = WholeDecimal(Field(extensions, field));
        if (!value) {
            key.error = field + " must be a whole decimal number";
            return key;
        }
        // Fields are joined in the rule's order and the result is stored in the user state, so
        // reordering oncePer in the table makes earlier payouts unrecognisable.
        key.once += (key.once.empty() ? "" : ",") + field + "=" + *value;
    }
    for (const auto& [field, limit] : rule.perValueLimit) {
        auto value = WholeDecimal(Field(extensions, field));
        if (!value) {
            key.error = field + " must be a whole decimal number";
            return key;
        }
        // One value per limit, in the order of perValueLimit, because Finished pairs the two lists
        // by index.
        key.values.emplace_back(field, *value);
    }
    return key;
}

// A whole count kept in the state: 0 when absent or not a number.
long long Count(const json& object, const char* name) {
    if (!object.is_object()) return 0;
    auto it = object.find(name);
    return it != object.end() && it->is_number() ? it->get<long long>() : 0;
}

constexpr const char* kSpins = "spins";               // in "today": a wheel's spins that day
constexpr const char* kTicketsHeld = "haveTickets";   // a wheel's lottery tickets held
constexpr const char* kTicketClaims = "ticketClaims"; // claims of the cash-lottery tickets, by level

void ShowTickets(const TicketRule& rule, const json& g, json& extension) {
    const json claims = g.value(kTicketClaims, json::object());
    json list = json::array();
    for (const auto& t : rule.levels) {
        // Clamped at zero for a user with more claims than the table now allows: 7 claims against
        // a maximum of 5 show 0, not -2.
        const long long left = std::max<long long>(0, t.maxTimes - Count(claims, t.level.c_str()));
        list.push_back({{"level", t.level},
                        {"num", std::to_string(t.num)},
                        {"maxTimes", std::to_string(t.maxTimes)},
                        {"remainTimes", std::to_string(left)}});
    }
    extension[rule.key] = std::move(list);
}
constexpr const char* kClaimed = "taked"; // {"<task id>": true}

// A missing or wrongly typed entry counts as not claimed. The lookups use find, so reading adds
// nothing to the state.
bool Claimed(const json& g, const std::string& taskId) {
    auto taked = g.find(kClaimed);
    if (taked == g.end() || !taked->is_object()) return false;
    auto it = taked->find(taskId);
    return it != taked->end() && it->is_boolean() && it->get<bool>();
}

// The wheel's part of the state extension: its cells, the prize of this reply, spins left today and
// the tickets a spin takes and those held.
void ShowWheel(const WheelRule& wheel, const json& g, const json& awards, json& extension) {
    json cells = json::array();
    for (const auto& c : wheel.cells)
        cells.push_back({{"id", c.id},
                         {"awardType", c.awardType},
                         {"currency", c.currency},
                         {"amount", c.amount},
                         {"showType", c.showType},
                         {"title", c.title},
                         {"rewardId", c.rewardId}});
    extension[wheel.cellsKey] = std::move(cells);
    // Without an award, as in a start reply or a refused spin, the prize key is still sent, with
    // null.
    if (!wheel.prizeKey.empty()) extension[wheel.prizeKey] = awards.empty() ? json() : awards[0];
    // A dailySpins of 0 means no daily cap, and the remaining count is then left out of the reply.
    // Spin tests the same condition.
    if (wheel.dailySpins > 0)
        extension["remainsTimes"] =
            std::max<long long>(0, wheel.dailySpins - Count(g.value("today", json()), kSpins));
    if (wheel.ticketCost > 0) {
        extension["tickets"] = wheel.ticketCost;
        extension["haveTickets"] = Count(g, kTicketsHeld);
    }
}

// Used for task awards and box awards alike, so both have the same shape; extra, amountType and ac
// are fixed here and do not come from the table.
json TaskAwardRecord(const TaskAward& a) {
    return {{"id", a.id},
            {"awardType", a.awardType},
            {"currency", a.currency},
            {"amount", a.amount},
            {"extra", 0},
            {"amountType", 0},
            {"ac", ""}};
}

// The task list's part of the state extension: one event of the list's tasks, each marked claimed or
// not for this user, and the box awards.
void ShowTaskList(const TaskListRule& list, const json& g, json& extension) {
    json entries = json::array();
    for (const auto& t : list.tasks) {
        json e = json::object();
        e["taked"] = Claimed(g, t.id) ? 1 : 0;
        e["description"] = t.description;
        // A task without a multiple sends null; ClaimTask never doubles such a task.
        e["multiple"] = t.multiple ? json(*t.multiple) : json();
        e["id"] = t.id;
        e["award"] = TaskAwardRecord(t.award);
        entries.push_back(std::move(e));
    }
    json event = json::object();
    event["day"] = list.day;
    event["open"] = list.open;
    event["eventAward"] = std::move(entries);
    extension["events"] = json::array({std::move(event)});
    json boxes = json::array();
    for (const auto& b : list.boxAwards) boxes.push_back(TaskAwardRecord(b));
    extension["boxAwards"] = std::move(boxes);
}

// This game's part of the user state, its "today" counts rolled over to the current day.
json& GameState(json& user, const std::string& code, const std::string& today) {
    // Creates whatever is missing or has the wrong type, so callers can index the result freely.
    // The reference points into user and stays valid while other keys are added, because the JSON
    // library keeps objects in a std::map by default.
    if (!user["games"].is_object()) user["games"] = json::object();
    json& g = user["games"][code];
    if (!g.is_object()) g = json::object();
    // A new day empties only "today". Counters, the paid total, tickets, claims and settled
    // payouts sit beside it and carry over.
    if (g.value("day", std::string()) != today) {
        g["day"] = today;
        g["today"] = json::object();
    }
    if (!g["today"].is_object()) g["today"] = json::object();
    // CounterOf indexes "counters" on a const object, where a missing key is undefined behaviour,
    // so it has to exist before any such call.
    if (!g["counters"].is_object()) g["counters"] = json::object();
    return g;
}

// The table's initial amount stands in until a balance is first stored, so a new user shows it
// without anything being saved.
double BalanceOf(const json& user, const BalanceKind& kind) {
    auto balances = user.find("balances");
    if (balances == user.end() || !balances->is_object()) return kind.initial;
    auto it = balances->find(std::to_string(kind.awardType));
    return it != balances->end() && it->is_number() ? it->get<double>() : kind.initial;
}

void AddToBalance(json& user, const BalanceKind& kind, double amount) {
    // The first change stores the initial amount together with the payment: initial 100 and a
    // payment of 5 store 105. From then on the table's initial value no longer affects this user.
    double now = BalanceOf(user, kind) + amount;
    if (!user["balances"].is_object()) user["balances"] = json::object();
    user["balances"][std::to_string(kind.awardType)] = now;
}

// Needs a state that went through GameState. Like a balance, a counter reads as its initial value
// until it is first written.
double CounterOf(const json& g, const CounterRule& rule) {
    const json& counters = g["counters"];
    auto it = counters.find(rule.name);
    return it != counters.end() && it->is_number() ? it->get<double>() : rule.initial;
}

// The game-level outcome carried inside an enciphered reply: code 0 is success, and refusals such
// as a reached daily limit use other codes.
json Response(int code, const std::string& msg) {
    json r = json::object();
    r["code"] = code;
    r["msg"] = msg;
    return r;
}

} // namespace

// The object is owned by a shared_ptr from the start, which Endpoints needs for shared_from_this.
std::shared_ptr<GameEndpoints> GameEndpoints::Create(GameTable table) {
    std::shared_ptr<GameEndpoints> e(new GameEndpoints());
    e->table_ = std::move(table);
    return e;
}

// Leaves table_ unset; Open tests that first and puts the reason kept here into its reply.
std::shared_ptr<GameEndpoints> GameEndpoints::Unusable(std::string reason) {
    std::shared_ptr<GameEndpoints> e(new GameEndpoints());
    e->tableError_ = std::move(reason);
    return e;
}

std::shared_ptr<GameEndpoints> GameEndpoints::FromFile(const std::filesystem::path& file, const LogFn& log) {
    std::string error;
    // A failed load still ends in an object with all its endpoints, so clients are told the reason
    // instead of finding no such path.
    if (auto table = GameTable::Load(file, error)) return Create(std::move(*table));
    if (log) log("devserver: the game table is unusable, the game endpoints answer 503: " + error);
    return Unusable(error);
}

std::filesystem::path GameEndpoints::DefaultTableFile() { return LC_DEVSERVER_GAMES_FILE; }

// Each call reads the table file again and makes a separate object with its own seen requests and
// random generator. The returned handlers are what keeps it alive.
std::vector<Endpoint> GameEndpoints::Builtin() {
    return FromFile(DefaultTableFile(),
                    [](const std::string& line) {
                        std::fprintf(stderr, "%s\n", line.c_str());
                        std::fflush(stderr);
                    })
        ->Endpoints();
}

std::vector<Endpoint> GameEndpoints::Endpoints() {
    // Every handler holds a shared_ptr to this object, so it lives as long as any server or table
    // still has one of them.
    auto self = shared_from_this();
    auto bind = [self](Reply (GameEndpoints::*method)(const RecordedRequest&, Context&)) {
        return [self, method](const RecordedRequest& r, Context& c) { return ((*self).*method)(r, c); };
    };
    return {{"POST", kStart, bind(&GameEndpoints::Start)},
            {"POST", kFinished, bind(&GameEndpoints::Finished)},
            {"POST", kDoubled, bind(&GameEndpoints::Doubled)},
            {"POST", kDailyTask, bind(&GameEndpoints::DailyTask)},
            {"POST", kStat, bind(&GameEndpoints::Stat)}};
}

// The handlers work on this very object, so requests served after this call appear in its
// SeenRequests.
void GameEndpoints::Register(Server& server) {
    for (Endpoint& e : Endpoints()) server.AddEndpoint(std::move(e));
}

std::vector<GameEndpoints::SeenRequest> GameEndpoints::SeenRequests() const {
    // Returns a copy made under the lock, since requests on other threads may be appending.
    std::lock_guard lock(mutex_);
    return seen_;
}

void GameEndpoints::ClearSeen() {
    std::lock_guard lock(mutex_);
    seen_.clear();
}

std::size_t GameEndpoints::DrawCell(const WheelRule& wheel) {
    std::vector<int> weights;
    for (const auto& c : wheel.cells) weights.push_back(c.weight);
    // Picks an index with probability weight divided by the sum of weights: weights 1 and 3 give
    // index 1 three times out of four.
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
    // Spin draws inside UpdateState, so mutex_ is taken while the store's lock is held. Code
    // holding mutex_ must not call into the store, or the two locks could be taken in opposite
    // orders.
    std::lock_guard lock(mutex_);
    return pick(random_);
}

json GameEndpoints::Pay(json& user, json& g, int awardType, const std::string& currency, double amount,
                        const std::string& id, int day) const {
    // Precondition: the table has a balance for awardType.
    AddToBalance(user, *table_->Balance(awardType), amount);
    const long long paid = Count(g, "paid") + 1;
    g["paid"] = paid;
    // isNew is true only for the user's first payout in this game, when the count goes from 0 to
    // 1.
    return {{"id", id},    {"awardType", awardType}, {"currency", currency}, {"amount", amount}, {"day", day},
            {"hit", true}, {"isNew", paid == 1}};
}

double GameEndpoints::Draw(const AmountRange& range) {
    // A fixed amount is returned unchanged and may be fractional. A real range gives whole numbers
    // with both ends included: 1 to 3 yields 1, 2 or 3.
    if (range.min == range.max) return range.min;
    std::lock_guard lock(mutex_);
    std::uniform_int_distribution<long long> pick(static_cast<long long>(range.min),
                                                  static_cast<long long>(range.max));
    return static_cast<double>(pick(random_));
}

// Returns the refusal to send, or nullopt once body holds a JSON object. Callers must return a
// refusal at once, as body is not usable then.
std::optional<Reply> GameEndpoints::Open(const RecordedRequest& request, Context& context, json& body) {
    // Has to come first: every later use of table_ in the handlers relies on this test.
    if (!table_) return Reply::Error(503, 503, "game table unusable: " + tableError_);
    if (context.Token().empty()) return Reply::Error(401, 401, "no token");
    if (!Tokens::Issued(context.State())) return Reply::Error(401, 401, "unknown token");

    const json& settings = context.Settings();
    auto key = settings.find(kKeySetting);
    auto iv = settings.find(kIvSetting);
    if (key == settings.end() || iv == settings.end() || !key->is_string() || !iv->is_string())
        return Reply::Error(500, 500, "the server has no game cipher settings");

    std::string plaintext;
    const bool isGet = request.method == "GET";
    const std::string text = Trim(isGet ? std::string() : request.body);
    if (!text.empty()) {
        auto deciphered =
            WireCipher::Decrypt(text, key->get_ref<const std::string&>(), iv->get_ref<const std::string&>());
        if (!deciphered) return Reply::Error(400, 400, "bad cipher text");
        plaintext = std::move(*deciphered);
        std::lock_guard lock(mutex_);
        // Recorded before the sign and the JSON are checked, so the list also holds requests that
        // are refused below; blank bodies and undecipherable ones are absent.
        seen_.push_back({request.Path(), plaintext});
    }

    // For a POST the sign is the MD5 of the deciphered text, byte for byte, which is why
    // deciphering comes before this check. An empty text expects an empty or absent sign.
    std::string signedText = isGet ? request.Query() : plaintext;
    std::string expected = signedText.empty() ? std::string() : WireCipher::Md5Hex(signedText);
    if (request.Header("sign").value_or("") != expected) return Reply::Error(403, 403, "bad sign");

    // Parsing without exceptions gives a discarded value on bad input. Arrays and plain values are
    // refused as well, because the handlers look up members by name.
    body = json::parse(plaintext, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return Reply::Error(400, 400, "bad body");
    return std::nullopt;
}

// On nullopt, rules is non-null and body has a non-empty gameCode; on a refusal the handler must
// use neither.
std::optional<Reply> GameEndpoints::OpenGame(const RecordedRequest& request, Context& context, json& body,
                                             const GameRules*& rules) {
    if (auto refusal = Open(request, context, body)) return refusal;
    auto code = body.find("gameCode");
    if (code == body.end() || !code->is_string() || code->get_ref<const std::string&>().empty())
        return Reply::Error(400, 400, "no game code");
    rules = table_->Find(code->get<std::string>());
    if (!rules) return Reply::Error(404, 404, "unknown game code");
    return std::nullopt;
}

Reply GameEndpoints::Answer(const Context& context, const json& response) const {
    // These are the settings copied when the request arrived, so the reply uses the same key and
    // iv that Open deciphered with, even if the server's settings have changed since.
    const json& settings = context.Settings();
    // The replace handler swaps invalid UTF-8 for a replacement character; the default would throw
    // while the reply is being written.
    auto cipherText = WireCipher::Encrypt(response.dump(-1, ' ', false, json::error_handler_t::replace),
                                          settings.value(kKeySetting, std::string()),
                                          settings.value(kIvSetting, std::string()));
    if (!cipherText) return Reply::Error(500, 500, "the server's game cipher settings are unusable");
    Reply reply;
    reply.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
    reply.body = std::move(*cipherText);
    return reply;
}

// Builds the payload shared by the start, finished and doubled replies. It changes nothing in
// user, so handlers call it after their changes to have the new balances shown.
json GameEndpoints::Data(const GameRules& rules, const json& user, const json& awards, bool doubled,
                         const std::string& today) const {
    json data = json::object();
    data["versionId"] = table_->Version();
    data["doubled"] = doubled;
    data["awards"] = awards;
    json balances = json::array();
    for (const auto& kind : table_->Balances())
        balances.push_back(
            {{"awardType", kind.awardType}, {"currency", kind.currency}, {"amount", BalanceOf(user, kind)}});
    data["balances"] = std::move(balances);
    data["afterEvents"] = json::array();
    data["extensions"] = json::object();
    if (!rules.extensionKey.empty()) {
        // GameState may modify what it is given, so it works on a copy of this game's part. On a
        // new day the reply shows emptied daily counts even though nothing has been saved yet.
        json g = user.contains("games") && user["games"].contains(rules.code) ? user["games"][rules.code]
                                                                              : json::object();
        json probe = json::object();
        probe["games"][rules.code] = g;
        const json& state = GameState(probe, rules.code, today);
        // Starts from the table's fixed fields; the computed ones are written over it and win when
        // a name occurs in both.
        json extension = rules.state;
        for (const auto& counter : rules.counters)
            extension[counter.name] = NumberText(CounterOf(state, counter));
        if (!rules.todayCountKey.empty()) {
            long long paid = 0;
            // Adds up all of today's counts whatever their name: {"a": 2, "b": 1} gives 3.
            for (const auto& [name, count] : state["today"].items())
                if (count.is_number_integer()) paid += count.get<long long>();
            extension[rules.todayCountKey] = paid;
        }
        if (rules.wheel) ShowWheel(*rules.wheel, state, awards, extension);
        if (rules.taskList) ShowTaskList(*rules.taskList, state, extension);
        if (rules.tickets) ShowTickets(*rules.tickets, state, extension);
        data["extensions"][rules.extensionKey] = std::move(extension);
    }
    return data;
}

Reply GameEndpoints::Start(const RecordedRequest& request, Context& context) {
    json body;
    const GameRules* rules = nullptr;
    if (auto refusal = OpenGame(request, context, body, rules)) return *refusal;
    json response = Response(0, "success");
    // Works on a copy of the state, so starting a game saves nothing.
    response["data"] = Data(*rules, context.State(), json::array(), false, Today(context));
    return Answer(context, response);
}

Reply GameEndpoints::Finished(const RecordedRequest& request, Context& context) {
    json body;
    const GameRules* rules = nullptr;
    if (auto refusal = OpenGame(request, context, body, rules)) return *refusal;
    const json extensions = body.value("extensions", json());
    // A game with a wheel or a task list is handled entirely by its own method, and its award
    // rules and counters are not consulted. Tickets take over only when the request has a "ticket"
    // field.
    if (rules->wheel) return Spin(*rules, context);
    if (rules->taskList) return ClaimTask(*rules, extensions, context);
    if (rules->tickets && Field(extensions, "ticket")) return ClaimTicket(*rules, extensions, context);

    // The counter increments the request asks for, checked before anything changes.
    std::vector<std::pair<const CounterRule*, long long>> deposits;
    for (const auto& counter : rules->counters) {
        auto value = Field(extensions, counter.field);
        if (!value) continue;
        long long n = 0;
        // The whole text must be consumed and be positive: "3" passes, while "2.5", "0" and "-1"
        // refuse the entire request.
        auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), n);
        if (ec != std::errc() || end != value->data() + value->size() || n <= 0)
            return Reply::Error(400, 400, counter.field + " must be a whole number above 0");
        deposits.emplace_back(&counter, n);
    }
    const AwardRule* rule = nullptr;
    // The first match wins, so the order of awards in the table is their priority and a narrow
    // rule must stand before a broader one.
    for (const auto& award : rules->awards)
        if (Matches(award, extensions)) {
            rule = &award;
            break;
        }
    const SettledKey settled = rule ? SettledKeyOf(*rule, extensions) : SettledKey{};
    if (!settled.error.empty()) return Reply::Error(400, 400, settled.error);

    json response;
    // Limits are tested and payouts recorded in the same callback, under the store's lock. Split
    // into two calls, simultaneous requests could both pass a limit before either was counted.
    context.UpdateState([&](json& user) {
        json& g = GameState(user, rules->code, Today(context));
        const json once = g.value(kSettled, json::object());
        // A copy from before the payout, so paidFor still gives the old count when the new one is
        // stored below.
        const json perValue = g.value(kPerValue, json::object());
        auto paidFor = [&](const std::string& field, const std::string& value) {
            return perValue.contains(field) ? Count(perValue[field], value.c_str()) : 0;
        };
        bool settledAlready = !settled.once.empty() && once.is_object() && once.contains(settled.once);
        for (std::size_t i = 0; rule && i < rule->perValueLimit.size(); ++i) {
            const auto& [field, value] = settled.values[i];
            // One exhausted value blocks the whole award: with a limit of 2, the third claim for
            // the same value is refused even if the other fields have room left.
            if (paidFor(field, value) >= rule->perValueLimit[i].second) settledAlready = true;
        }
        json awards = json::array();
        // Exactly one branch runs, so a refused award also drops the counter deposits sent with
        // it. Deposits without a matching rule do succeed, with an empty award list.
        if (settledAlready) {
            response = Response(ReplyCode::kAlreadyClaimed, "奖励已领取");
        } else if (rule && rule->dailyLimit > 0 &&
                   Count(g["today"], rule->name.c_str()) >= rule->dailyLimit) {
            response = Response(ReplyCode::kDailyLimit, rules->limitMessage);
        } else if (!rule && deposits.empty()) {
            response = Response(ReplyCode::kNoMatchingAward, "没有可领取的奖励");
        } else {
            if (rule) {
                // Uses the number that Pay is about to store: after 4 payouts the id ends in ":5".
                const std::string id =
                    rules->code + ":" + rule->name + ":" + std::to_string(Count(g, "paid") + 1);
                awards.push_back(Pay(user, g, rule->awardType, rule->currency, Draw(rule->amount), id, 0));
                // Counted by rule name, so rules of one game that share a name also share their
                // daily count.
                g["today"][rule->name] = Count(g["today"], rule->name.c_str()) + 1;
                if (!settled.once.empty()) {
                    if (!g[kSettled].is_object()) g[kSettled] = json::object();
                    g[kSettled][settled.once] = true;
                }
                for (const auto& [field, value] : settled.values) {
                    if (!g[kPerValue].is_object()) g[kPerValue] = json::object();
                    if (!g[kPerValue][field].is_object()) g[kPerValue][field] = json::object();
                    g[kPerValue][field][value] = paidFor(field, value) + 1;
                }
                // Doubled pays from this record, and resetting lastDoubled allows it once more for
                // each new payout. Spins, tasks and tickets do not write it, so they leave the
                // last doublable award as it was.
                g["lastAwards"] = awards;
                g["lastDoubled"] = false;
            }
            for (const auto& [counter, n] : deposits) {
                // One draw is multiplied by the whole count: 10 plus 3 times a draw of 2 makes 16,
                // which a max of 15 cuts to 15. A max of 0 means no cap.
                double value = CounterOf(g, *counter) + static_cast<double>(n) * Draw(counter->amount);
                if (counter->max > 0 && value > counter->max) value = counter->max;
                g["counters"][counter->name] = value;
            }
            response = Response(0, "success");
        }
        response["data"] = Data(*rules, user, awards, false, Today(context));
    });
    return Answer(context, response);
}

Reply GameEndpoints::Spin(const GameRules& rules, Context& context) {
    const WheelRule& wheel = *rules.wheel;
    const std::string today = Today(context);
    json response;
    context.UpdateState([&](json& user) {
        json& g = GameState(user, rules.code, today);
        const long long spins = Count(g["today"], kSpins);
        const long long held = Count(g, kTicketsHeld);
        json awards = json::array();
        // The daily cap is tested before the tickets, so a user short of both is told about the
        // cap. Neither refusal uses up a spin or a ticket.
        if (wheel.dailySpins > 0 && spins >= wheel.dailySpins) {
            response = Response(ReplyCode::kDailyLimit, rules.limitMessage);
        } else if (held < wheel.ticketCost) {
            response = Response(ReplyCode::kTooFewTickets, "抽奖券不足");
        } else {
            // Drawn only after both checks pass. The award takes the cell's id, the same id that
            // ShowWheel lists for it.
            const WheelCell& cell = wheel.cells[DrawCell(wheel)];
            g["today"][kSpins] = spins + 1;
            // With 5 tickets held and a cost of 2, 3 remain. A free wheel leaves the stored number
            // alone.
            if (wheel.ticketCost > 0) g[kTicketsHeld] = held - wheel.ticketCost;
            awards.push_back(
                Pay(user, g, cell.awardType, cell.currency, cell.amount, std::to_string(cell.id), 0));
            response = Response(0, "success");
        }
        response["data"] = Data(rules, user, awards, false, today);
    });
    return Answer(context, response);
}

Reply GameEndpoints::ClaimTicket(const GameRules& rules, const json& extensions, Context& context) {
    const TicketRule& tickets = *rules.tickets;
    const auto level = Field(extensions, "level");
    // Stays null for an unset level as well as an unknown one; both end in the no-award reply.
    const TicketEntry* entry = level ? tickets.Find(*level) : nullptr;
    const std::string today = Today(context);
    json response;
    context.UpdateState([&](json& user) {
        json& g = GameState(user, rules.code, today);
        if (!g[kTicketClaims].is_object()) g[kTicketClaims] = json::object();
        const long long claimed = entry ? Count(g[kTicketClaims], entry->level.c_str()) : 0;
        if (!entry) {
            response = Response(ReplyCode::kNoMatchingAward, "没有可领取的奖励");
        } else if (claimed >= entry->maxTimes) {
            response = Response(ReplyCode::kAlreadyClaimed, "奖励已领取");
        } else {
            // Claims are stored outside "today", so a new day does not renew maxTimes.
            g[kTicketClaims][entry->level] = claimed + 1;
            // The claim is counted in this game's state, but the tickets go to the game named by
            // heldBy, where Spin reads them. With 1 held and a num of 2, that game then has 3.
            json& wheel = GameState(user, tickets.heldBy, today);
            wheel[kTicketsHeld] = Count(wheel, kTicketsHeld) + entry->num;
            response = Response(0, "success");
        }
        response["data"] = Data(rules, user, json::array(), false, today);
    });
    return Answer(context, response);
}

Reply GameEndpoints::ClaimTask(const GameRules& rules, const json& extensions, Context& context) {
    const TaskListRule& list = *rules.taskList;
    const auto eventId = Field(extensions, "eventId");
    const TaskEntry* task = eventId ? list.Find(*eventId) : nullptr;
    // Doubling needs a task that offers a multiple and a doubleAward of 1, as number or text;
    // anything else pays the plain amount.
    const bool doubled = task && task->multiple && Field(extensions, "doubleAward") == "1";
    const std::string today = Today(context);
    json response;
    context.UpdateState([&](json& user) {
        json& g = GameState(user, rules.code, today);
        json awards = json::array();
        if (!task) {
            response = Response(ReplyCode::kNoMatchingAward, "没有这个任务");
        } else if (Claimed(g, task->id)) {
            response = Response(ReplyCode::kAlreadyClaimed, "奖励已领取");
        } else {
            if (!g[kClaimed].is_object()) g[kClaimed] = json::object();
            // Kept outside "today", so each task pays a user once, not once a day.
            g[kClaimed][task->id] = true;
            // An award of 50 with a multiplier of 2 pays 100 when doubled, and the reply's award
            // shows the 100.
            const double amount = static_cast<double>(task->award.amount) * (doubled ? task->multiplier : 1);
            awards.push_back(
                Pay(user, g, task->award.awardType, task->award.currency, amount, task->award.id, list.day));
            response = Response(0, "success");
        }
        // A refused claim has no awards and is reported as not doubled, even if doubling was asked
        // for.
        response["data"] = Data(rules, user, awards, doubled && !awards.empty(), today);
    });
    return Answer(context, response);
}

Reply GameEndpoints::Doubled(const RecordedRequest& request, Context& context) {
    json body;
    const GameRules* rules = nullptr;
    if (auto refusal = OpenGame(request, context, body, rules)) return *refusal;
    json response;
    context.UpdateState([&](json& user) {
        json& g = GameState(user, rules->code, Today(context));
        // Survives the day change, so an award from yesterday can still be doubled today.
        json last = g.value("lastAwards", json::array());
        json awards = json::array();
        if (!last.is_array() || last.empty()) {
            response = Response(ReplyCode::kNothingToDouble, "没有可翻倍的奖励");
        } else if (g.value("lastDoubled", false)) {
            response = Response(ReplyCode::kAlreadyDoubled, "奖励已翻倍");
        } else {
            // Pays the recorded amounts again without a new draw: an award of 5 adds another 5,
            // and the reply still lists 5. Pay is bypassed, so neither the paid total nor the
            // daily counts rise.
            for (const auto& award : last) {
                const BalanceKind* kind = table_->Balance(award.value("awardType", -1));
                if (kind) AddToBalance(user, *kind, award.value("amount", 0.0));
            }
            g["lastDoubled"] = true;
            awards = last;
            response = Response(0, "success");
        }
        response["data"] = Data(*rules, user, awards, response["code"] == 0, Today(context));
    });
    return Answer(context, response);
}

Reply GameEndpoints::DailyTask(const RecordedRequest& request, Context& context) {
    json body;
    // Open is enough here, as the list belongs to no single game; a valid token and sign are still
    // required.
    if (auto refusal = Open(request, context, body)) return *refusal;
    json response = Response(0, "success");
    response["data"] = table_->DailyTasks();
    return Answer(context, response);
}

Reply GameEndpoints::Stat(const RecordedRequest& request, Context& context) {
    json body;
    const GameRules* rules = nullptr;
    if (auto refusal = OpenGame(request, context, body, rules)) return *refusal;
    context.UpdateState([&](json& user) {
        json& g = GameState(user, rules->code, Today(context));
        // Only the number of reports is kept in the user state, not their content, and the reply
        // carries no data.
        g["stats"] = g.value("stats", 0) + 1;
    });
    return Answer(context, Response(0, "success"));
}

} // namespace devserver
