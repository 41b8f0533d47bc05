#pragma once
// The game-reward endpoints of the local server, all POST: "/api/v1/game/start" (a game's state),
// "/api/v1/game/finished" (claim its award), "/api/v1/game/doubled" (pay the last award of that game
// once more), "/api/v1/game/dailyTask" (the daily-task list) and "/api/v1/stat" (an ad event).
//
// Every request must carry a token this server issued (see Tokens) in "Authorization" and a body that is
// the Base64 AES-CBC cipher text of a JSON object, keyed with the server settings "PPPPP" (key text) and
// "VVVVV" (IV text); "sign" must be the MD5 of that plain text (of the raw query for a GET, empty when
// there is no body). Answers with code 0 or a game's own failure code (limit reached, nothing to double)
// are HTTP 200, enciphered the same way: {"code", "msg", "data": {"versionId", "doubled", "awards",
// "balances", "afterEvents", "extensions": {"<extension key>": {...}}}}; the game's own failure codes
// are those of ReplyCodes.h. Refusals are plain JSON {"code": status, "msg": ...}: 400 bad cipher text or
// body (also a counter's or a settled award's field that is not a whole number), 401 no or unknown
// token, 403 bad sign, 404 unknown game code, 500 no cipher settings, 503 unusable game table.
//
// The games come from a GameTable. What the server keeps itself it checks: daily limits, settled awards,
// spins left, tickets held, tasks listed and already claimed, what can be doubled. What only the phone can
// know is taken as sent, as the protocol has it: that a task reached its target, that a video was watched
// ("doubleAward"), the walked "step" and the merged "level" (within the daily limits). The user state holds
// the balances ("balances": {"<awardType>": amount}) and per game
// ("games": {"<code>": {...}}): "day" and "today" (that day's payouts per award name, and "spins" of a
// wheel; a new day starts them afresh), "paid" (payouts so far), "counters", "lastAwards" and
// "lastDoubled" (for doubling), "haveTickets" (a wheel's lottery tickets held), "taked" ({"<task id>":
// true} for claimed tasks), "settled" ({"cityId=3,punchId=2": true}: what an award with "oncePer" paid)
// and "perValue" ({"scenicId": {"4": 2}}: payouts per value of a "perValueLimit" field). Plain texts of
// deciphered bodies are kept (SeenRequests) so tests can compare them with what a client meant to send; they
// are never logged.
#include "devserver/Endpoint.h"
#include "devserver/GameTable.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace devserver {

class Server;

class GameEndpoints : public std::enable_shared_from_this<GameEndpoints> {
  public:
    using LogFn = std::function<void(const std::string&)>;

    static constexpr const char* kKeySetting = "PPPPP";
    static constexpr const char* kIvSetting = "VVVVV";

    struct SeenRequest {
        std::string path;
        std::string plaintext;
    };

    static std::shared_ptr<GameEndpoints> Create(GameTable table);
    // Endpoints that refuse every request with 503 and `reason`.
    static std::shared_ptr<GameEndpoints> Unusable(std::string reason);
    // Loads the table file; when it cannot be used, `log` gets one line naming the file and the fault
    // and the result is Unusable with that reason.
    static std::shared_ptr<GameEndpoints> FromFile(const std::filesystem::path& file, const LogFn& log);
    // tools/devserver/games.json of the source tree.
    static std::filesystem::path DefaultTableFile();
    // The built-in table's endpoints (a table fault goes to standard error).
    static std::vector<Endpoint> Builtin();

    // The five endpoints; each shares ownership of this object.
    std::vector<Endpoint> Endpoints();
    // Adds them to `server`, replacing entries of the same method and path.
    void Register(Server& server);

    bool Usable() const { return table_.has_value(); }
    const std::string& TableError() const { return tableError_; }
    const GameTable* Table() const { return table_ ? &*table_ : nullptr; }

    std::vector<SeenRequest> SeenRequests() const;
    void ClearSeen();

  private:
    GameEndpoints() = default;

    Reply Start(const RecordedRequest& request, Context& context);
    Reply Finished(const RecordedRequest& request, Context& context);
    Reply Doubled(const RecordedRequest& request, Context& context);
    Reply DailyTask(const RecordedRequest& request, Context& context);
    Reply Stat(const RecordedRequest& request, Context& context);
    // The claims of a wheel and of a task list.
    Reply Spin(const GameRules& rules, Context& context);
    Reply ClaimTask(const GameRules& rules, const nlohmann::json& extensions, Context& context);
    Reply ClaimTicket(const GameRules& rules, const nlohmann::json& extensions, Context& context);

    // Checks table, token, cipher, sign and body; a refusal, or nullopt with the body's JSON object.
    std::optional<Reply> Open(const RecordedRequest& request, Context& context, nlohmann::json& body);
    // Open plus a known "gameCode"; the game's rules in `rules`.
    std::optional<Reply> OpenGame(const RecordedRequest& request, Context& context, nlohmann::json& body,
                                  const GameRules*& rules);
    // The enciphered 200 reply of a response record.
    Reply Answer(const Context& context, const nlohmann::json& response) const;
    // `today` is the request's local date ("YYYY-MM-DD"), for the daily counts.
    nlohmann::json Data(const GameRules& rules, const nlohmann::json& user, const nlohmann::json& awards,
                        bool doubled, const std::string& today) const;
    // Adds `amount` to the user's balance of that type and counts the payout in the game's state `g`;
    // the award record of the reply.
    nlohmann::json Pay(nlohmann::json& user, nlohmann::json& g, int awardType, const std::string& currency,
                       double amount, const std::string& id, int day) const;
    double Draw(const AmountRange& range);
    // The index of a cell drawn by weight.
    std::size_t DrawCell(const WheelRule& wheel);

    std::optional<GameTable> table_;
    std::string tableError_;

    mutable std::mutex mutex_; // seen_, random_
    std::vector<SeenRequest> seen_;
    std::mt19937_64 random_{std::random_device{}()};
};

} // namespace devserver
