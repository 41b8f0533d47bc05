#pragma once
// Readers of the built-in configuration's records, one per record type, for engine::json::Fields. The
// same reader serves both ways the configuration is read: the sections Store, Strategy and map by exact
// member names, the task, buy and limits lists and the top level without regard to case (the Fields
// object carries the rule down to the rows).
#include "engine/io/JsonFields.h"
#include "game/data/BuyConfig.h"
#include "game/data/Config.h"
#include "game/data/Entity.h"
#include "game/data/JsonConfig.h"
#include "game/data/Landmark.h"
#include "game/data/Map.h"
#include "game/data/Scenic.h"
#include "game/data/Store.h"
#include "game/data/Strategy.h"
#include "game/data/StrategyItem.h"
#include "game/data/TaskInfo.h"

namespace Parlor {

void ReadFields(engine::json::Fields& f, Entity& out);
void ReadFields(engine::json::Fields& f, StrategyItem& out);
void ReadFields(engine::json::Fields& f, Scenic& out);
void ReadFields(engine::json::Fields& f, Landmark& out);
void ReadFields(engine::json::Fields& f, TaskInfo& out);
// The three texts only; BuyConfig::Init derives the int_ fields.
void ReadFields(engine::json::Fields& f, BuyConfig& out);
void ReadFields(engine::json::Fields& f, Config& out);

void ReadFields(engine::json::Fields& f, Store& out);
void ReadFields(engine::json::Fields& f, Strategy& out);
void ReadFields(engine::json::Fields& f, Map& out);
void ReadFields(engine::json::Fields& f, JsonConfig& out);

} // namespace Parlor
