/*
 * Builds a saved game record from a JSON description of a player. Write checks the member names,
 * moves an existing record aside and lets the game's own data service make a new player's record,
 * which Apply then overwrites with the described values. The result must pass the record's own
 * check before it is saved. Problems in the description are thrown as DescriptionError and end as
 * the error text of Write, which puts the old record back.
 */
#include "playerrecord/RecordWriter.h"

#include "framework/data/Utility.h"
#include "game/data/GameConfig.h"
#include "game/data/PlayerData.h"
#include "game/rules/DataService.h"
#include "game/rules/StoreService.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace playerrecord {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The firstLogin value for a description that does not give one.
constexpr int kTutorialDone = 3;

struct DescriptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A whole number from 0 to int max.
int Whole(const json& v, const std::string& where) {
    // The type is tested first, so a text or a fraction gets this message and not the JSON
    // library's own exception. 3.0 is refused too, as it is stored as a floating-point number.
    if (!v.is_number_integer() || v.get<long long>() < 0 ||
        v.get<long long>() > std::numeric_limits<std::int32_t>::max())
        throw DescriptionError(where + ": expected a whole number from 0");
    return static_cast<int>(v.get<long long>());
}

// Nullopt means absent only: a member that is present but null reaches Whole and is refused.
std::optional<int> WholeMember(const json& d, const char* name) {
    auto it = d.find(name);
    if (it == d.end()) return std::nullopt;
    return Whole(*it, name);
}

// Check-ins by city number; the keys are decimal city numbers.
std::map<int, int> CheckIns(const json& v) {
    if (!v.is_object()) throw DescriptionError("recordCount: expected an object of city numbers and counts");
    std::map<int, int> out;
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& key = it.key();
        const std::string where = "recordCount." + key;
        // Nine digits at most keep the number within int, so std::stoi below cannot throw out of
        // range.
        if (key.empty() || key.size() > 9 ||
            !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }))
            throw DescriptionError(where + ": a city number must be a whole number");
        out[std::stoi(key)] = Whole(it.value(), where);
    }
    return out;
}

// Checks names only, so that a misspelt member is an error and not silently ignored; the values
// are checked by Apply as it uses them.
void Check(const json& d) {
    static const char* const kKnown[] = {"currentCityID", "recordCount",   "clockCount",     "step",
                                         "cats",          "exhibitionCat", "count",          "CAIS",
                                         "leve",          "answered",      "drawAwardCount", "firstLogin"};
    if (!d.is_object()) throw DescriptionError("the description must be a JSON object");
    for (auto it = d.begin(); it != d.end(); ++it)
        if (std::none_of(std::begin(kKnown), std::end(kKnown), [&](const char* k) { return it.key() == k; }))
            throw DescriptionError(it.key() + ": not a member of a player description");
}

// Applies the description to the record the data service made for a new player.
void Apply(const json& d, Parlor::DataService& data, Parlor::StoreService& store) {
    // The order below matters: the city comes first because the check-ins, spots and quiz items
    // are measured against it, and the cats come before the exhibition cat and the highest level,
    // which are looked up among them.
    Parlor::PlayerData& pd = *data.playerData();

    const int city = WholeMember(d, "currentCityID").value_or(pd.currentCityID);
    pd.currentMap = data.GetMap(city);
    if (!pd.currentMap)
        throw DescriptionError("currentCityID: no city " + std::to_string(city) + " in the map");
    pd.currentCityID = city;
    // One entry per city number up to the current one, as the journey leaves the list.
    pd.recordCount.assign(static_cast<std::size_t>(city) + 1, 0);
    // Cities not named keep 0: with current city 3 the list has entries 0 to 3, and {"2": 5} makes
    // it 0, 0, 5, 0. A city 4 would lie past the end, hence the check before the write.
    if (auto it = d.find("recordCount"); it != d.end())
        for (const auto& [number, checkIns] : CheckIns(*it)) {
            if (number > city)
                throw DescriptionError("recordCount." + std::to_string(number) + ": after the current city " +
                                       std::to_string(city));
            pd.recordCount[static_cast<std::size_t>(number)] = checkIns;
        }
    pd.clockCount = WholeMember(d, "clockCount").value_or(0);
    // The count may equal the number of spots, but not exceed it.
    const std::size_t spots = pd.currentMap->landmark.size();
    if (static_cast<std::size_t>(pd.clockCount) > spots)
        throw DescriptionError("clockCount: city " + std::to_string(city) + " has " + std::to_string(spots) +
                               " spots");

    if (auto it = d.find("step"); it != d.end()) {
        if (!it->is_number() || it->get<double>() < 0 || it->get<double>() > 1e9)
            throw DescriptionError("step: expected a number from 0");
        pd.step = it->get<float>();
    }

    // Without "cats" the new player's own list stays; an empty list leaves the player with no
    // cats.
    if (auto it = d.find("cats"); it != d.end()) {
        if (!it->is_array()) throw DescriptionError("cats: expected a list of {\"level\", \"cell\"}");
        pd.entityList.clear();
        for (std::size_t i = 0; i < it->size(); ++i) {
            const json& c = (*it)[i];
            const std::string where = "cats[" + std::to_string(i) + "]";
            // Two members in total, both of them required, leaves no room for an unknown one.
            if (!c.is_object() || !c.contains("level") || !c.contains("cell") || c.size() != 2)
                throw DescriptionError(where + ": expected {\"level\", \"cell\"}");
            const int level = Whole(c["level"], where + ".level");
            std::shared_ptr<Parlor::Entity> cat = store.GetEntity(level);
            if (!cat) throw DescriptionError(where + ".level: no cat of level " + std::to_string(level));
            cat->gridId = Whole(c["cell"], where + ".cell");
            pd.entityList.push_back(std::move(cat));
        }
    }
    // Cleared first, so an absent or null member means no exhibition cat, whatever the new record
    // held.
    pd.exhibitionCat = nullptr;
    if (auto it = d.find("exhibitionCat"); it != d.end() && !it->is_null()) {
        const int cell = Whole(*it, "exhibitionCat");
        // Shares the object in entityList instead of making a second cat. With two cats in one
        // cell, the later one in the list is taken.
        for (const auto& cat : pd.entityList)
            if (cat->gridId == cell) pd.exhibitionCat = cat;
        if (!pd.exhibitionCat)
            throw DescriptionError("exhibitionCat: no cat in cell " + std::to_string(cell));
    }

    // The default for leve: cats of levels 2, 5 and 3 give 5, and no cats give 1.
    int highest = 1;
    for (const auto& cat : pd.entityList) highest = std::max(highest, cat->level);
    pd.leve = WholeMember(d, "leve").value_or(highest);
    pd.count = WholeMember(d, "count").value_or(pd.count);
    pd.CAIS = WholeMember(d, "CAIS").value_or(pd.CAIS);
    pd.drawAwardCount = WholeMember(d, "drawAwardCount").value_or(pd.drawAwardCount);
    // Unlike the three members above, an absent firstLogin does not keep the new player's value,
    // since a record left in the tutorial makes the data service wipe the folder at the next load.
    pd.firstLogin = WholeMember(d, "firstLogin").value_or(kTutorialDone);

    const int answered = WholeMember(d, "answered").value_or(0);
    auto& quiz = pd.currentMap->strategyList;
    if (static_cast<std::size_t>(answered) > quiz.size())
        throw DescriptionError("answered: city " + std::to_string(city) + " has " +
                               std::to_string(quiz.size()) + " quiz items");
    // Marks the first items in list order: 2 completes items 0 and 1 and leaves the flags of the
    // others as they are.
    for (int i = 0; i < answered; ++i) quiz[static_cast<std::size_t>(i)]->isComplete = true;
}

} // namespace

bool RecordWriter::Write(const json& description, std::string& error) {
    try {
        // Runs before any file is touched, so a description with an unknown member leaves the old
        // record where it is.
        Check(description);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    // The data service loads a record it finds (and wipes the folder for one left in the tutorial): the
    // old record steps aside while the new one is made, and comes back when that fails.
    const fs::path file = Utility::FilePath(Parlor::DataService::kSaveName);
    fs::path old = file;
    // Appends to the file name, so the set-aside record stays in the same folder and the renames
    // do not cross file systems.
    old += ".playerrecord-old";
    std::error_code ec;
    const bool hadRecord = fs::exists(file, ec);
    if (hadRecord) {
        fs::rename(file, old, ec);
        if (ec) {
            error = "cannot move the old record " + file.string() + " aside: " + ec.message();
            return false;
        }
    }
    bool written = false;
    try {
        // Each service is built from the ones before it. All three are gone when the try block
        // ends, before the files are moved again below.
        Parlor::GameConfig config;
        Parlor::StoreService store(config);
        Parlor::DataService data(config, store);
        Apply(description, data, store);
        const std::string problem =
            data.playerData()->Problem(config.config().maxCount, config.config().MaxLevel);
        // An empty text means that the record has no problem. Throwing here and for a failed save
        // sends both through the same clean-up as a bad value.
        if (!problem.empty()) throw DescriptionError("the game would not load this record: " + problem);
        if (!data.Save()) throw DescriptionError("the record could not be saved to " + file.string());
        // Set last, so an exception at any earlier step leaves it false.
        written = true;
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (written) {
        // The old record is deleted only now that the new one is saved.
        if (hadRecord) fs::remove(old, ec);
        return true;
    }
    // Whatever the attempt left under the record's name goes first, then the old record returns to
    // it; without an old record the player is left with none.
    fs::remove(file, ec);
    if (hadRecord) fs::rename(old, file, ec);
    return false;
}

} // namespace playerrecord
