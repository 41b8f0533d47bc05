#pragma once
// One task offer of the task game's state answer: whether it was claimed, its text (unused), the
// multiplier text of a doubled claim (null when the server sends none), the task id as decimal text and
// what it pays.
#include "engine/io/JsonFields.h"
#include "game/money/Award.h"

#include <cstdint>
#include <optional>
#include <string>

namespace MoneySystem {

struct EventAward {
    std::int32_t taked = 0;
    std::string description;
    std::optional<std::string> multiple;
    std::string id;
    Award award;
};

inline void ReadFields(engine::json::Fields& f, EventAward& r) {
    f.Read("taked", r.taked).Read("description", r.description).Read("id", r.id).Read("award", r.award);
    // A missing or null member stays null; only a text (or number) makes it present.
    if (const nlohmann::json* v = f.Find("multiple")) {
        std::string text;
        engine::json::ReadInto(*v, text, f.Match(), f.Where("multiple"));
        r.multiple = std::move(text);
    }
}

} // namespace MoneySystem
