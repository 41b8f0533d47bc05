/*
 * Defines the progress key texts; changing one orphans values already stored under it.
 */
#include "framework/data/PlayerConfig.h"

const std::string PlayerConfig::Level_Open = "Level_Open";
const std::string PlayerConfig::Level_Big_Open = " Level_Big_Open";
const std::string PlayerConfig::DayIndex = "DayIndex";
const std::string PlayerConfig::ConsecutiveCheckinTime = "当前玩家连续签到次数";
