/*
 * Ties JSON member names to the fields of each configuration record, one chain of Read calls per
 * type; the overloads are told apart by the type of out. The overloads for Store, Strategy and Map
 * also read lists of other records, while the one for JsonConfig keeps its sections as raw JSON,
 * which GameConfig::Init decodes afterwards.
 */
#include "game/data/ConfigReaders.h"

namespace Parlor {

// A field that Read leaves unassigned keeps its initial value from Entity: 5 for profitsTime, 0
// for the other numbers.
void ReadFields(engine::json::Fields& f, Entity& out) {
    f.Read("id", out.id)
        .Read("level", out.level)
        .Read("icon", out.icon)
        .Read("describe", out.describe)
        .Read("speed", out.speed)
        .Read("gridId", out.gridId)
        .Read("buyingPrice", out.buyingPrice)
        .Read("exitPrice", out.exitPrice)
        .Read("profitsTime", out.profitsTime);
}

void ReadFields(engine::json::Fields& f, StrategyItem& out) {
    f.Read("id", out.id)
        .Read("level", out.level)
        .Read("problems", out.problems)
        .Read("correct", out.correct)
        .Read("mistake", out.mistake)
        .Read("isComplete", out.isComplete);
}

void ReadFields(engine::json::Fields& f, Scenic& out) {
    f.Read("id", out.id)
        .Read("level", out.level)
        .Read("icon", out.icon)
        .Read("place", out.place)
        .Read("landmarks", out.landmarks);
}

void ReadFields(engine::json::Fields& f, Landmark& out) {
    f.Read("id", out.id)
        .Read("icon", out.icon)
        .Read("describe", out.describe)
        .Read("placeName", out.placeName)
        .Read("distance", out.distance);
}

void ReadFields(engine::json::Fields& f, TaskInfo& out) {
    // The key "taget" must match the spelling in the configuration text, so change both together
    // or neither.
    f.Read("id", out.id).Read("describe", out.describe).Read("taget", out.taget);
}

void ReadFields(engine::json::Fields& f, BuyConfig& out) {
    f.Read("level", out.level).Read("buylevel", out.buylevel).Read("weight", out.weight);
}

void ReadFields(engine::json::Fields& f, Config& out) {
    f.Read("MaxLevel", out.MaxLevel)
        .Read("maxCount", out.maxCount)
        .Read("MaxFrequency", out.MaxFrequency)
        .Read("BuyInterval", out.BuyInterval)
        .Read("amount", out.amount);
}

void ReadFields(engine::json::Fields& f, Store& out) {
    f.Read("total", out.total).Read("open", out.open).Read("storeConfigs", out.storeConfigs);
}

void ReadFields(engine::json::Fields& f, Strategy& out) {
    f.Read("total", out.total).Read("open", out.open).Read("strategy", out.strategy);
}

void ReadFields(engine::json::Fields& f, Map& out) {
    // "map" here is the list of cities inside the section, which itself is also called map at the
    // top level.
    f.Read("total", out.total).Read("open", out.open).Read("map", out.map).Read("landmark", out.landmark);
}

void ReadFields(engine::json::Fields& f, JsonConfig& out) {
    // Nothing inside a section is checked at this point. A section still null afterwards is
    // reported as missing by ExpectSection.
    f.Read("Store", out.Store)
        .Read("task", out.task)
        .Read("strategy", out.strategy)
        .Read("map", out.map)
        .Read("buyCatConfig", out.buyCatConfig)
        .Read("GameConfig", out.GameConfig);
}

} // namespace Parlor
