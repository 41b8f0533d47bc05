#pragma once
// Writes a returning player's save record from a JSON description, with the game's own code: the city
// and its spots and quiz come from the game configuration (Parlor::DataService::GetMap), the cats from
// the catalogue (Parlor::StoreService), and the record goes to the file "PlayerData" of the live
// runtime's data folder through Parlor::DataService::Save (Utility::Save). An existing record there is
// replaced; nothing else in the folder is touched.
//
// The description is a JSON object; every member is optional:
//
//   {"currentCityID": 3,                       the current city's number (2: the first city)
//    "recordCount": {"2": 5, "3": 1},          check-ins per city number, up to the current city
//    "clockCount": 1,                          the spot of the current city the cat heads for
//    "step": 900,                              metres walked over the whole journey
//    "cats": [{"level": 2, "cell": 0}, ...],   owned cats: catalogue level and grid cell
//    "exhibitionCat": 0,                       the cell of the walking cat; null: none walks
//    "count": 20,                              cat coins (free-purchase energy)
//    "CAIS": 1,                                1: the real-name check has passed
//    "leve": 6,                                highest level (default: the highest cat, at least 1)
//    "answered": 2,                            the current city's first quiz items marked answered
//    "drawAwardCount": 0,                      ticket bubbles claimed
//    "firstLogin": 3}                          tutorial stage; 3 (the default) keeps the record at start
//
// Left-out members keep the values of a new player's record (one level-1 cat in cell 0, 20 cat coins,
// the first city). Unknown members, wrong types and values the game would refuse at load
// (PlayerData::Problem) are errors.
#include <nlohmann/json.hpp>

#include <string>

namespace playerrecord {

class RecordWriter {
  public:
    // Builds and saves the record; false with the reason in `error` when the description cannot be one,
    // the data folder then left as it was. Needs a live engine runtime.
    static bool Write(const nlohmann::json& description, std::string& error);
};

} // namespace playerrecord
