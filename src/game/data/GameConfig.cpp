/*
 * Unpacks the configuration text, parses it and decodes it section by section. Both constructors
 * end in Init, which splits the top level into raw sections, reads Store, Strategy and map whole
 * through ReadRegistered, and takes the other three as row lists through ReadRows. The whole
 * sections land in dictionary, keyed by type, where GetConfig looks them up.
 */
#include "game/data/GameConfig.h"

#include "engine/io/JsonFields.h"
#include "framework/data/FWCatogery.h"
#include "game/data/ConfigReaders.h"
#include "game/data/Map.h"
#include "game/data/Store.h"
#include "game/data/Strategy.h"

#include <stdexcept>

namespace Parlor {

namespace {

using engine::json::Names;

const std::string kWhat = "built-in configuration";

// Being noreturn lets ReadRegistered end its catch block without returning a value.
[[noreturn]] void SectionError(std::string_view section, const std::string& message) {
    throw std::runtime_error(kWhat + ", section \"" + std::string(section) + "\": " + message);
}

void ExpectSection(const nlohmann::json& section, std::string_view name) {
    // Tested before the object check so that an absent section is called "missing" rather than
    // reported as the wrong kind.
    if (section.is_null()) SectionError(name, "missing");
    if (!section.is_object())
        SectionError(name, "expected an object, got " + engine::json::DescribeKind(section));
}

// A section read by the record mapper: every field by its exact name.
template <class T> std::shared_ptr<T> ReadSection(const std::string& json) {
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(json);
    } catch (const nlohmann::json::parse_error& e) {
        throw std::runtime_error(std::string("not valid JSON: ") + e.what());
    }
    auto section = std::make_shared<T>();
    engine::json::ReadInto(parsed, *section, Names::Exact, "");
    return section;
}

template <class T> std::shared_ptr<T> ReadRegistered(const nlohmann::json& section, std::string_view name) {
    ExpectSection(section, name);
    try {
        // The section is turned back into text because ReadSection, shared with Register, takes a
        // string.
        return ReadSection<T>(section.dump());
    } catch (const std::runtime_error& e) {
        SectionError(name, e.what());
    }
}

template <class List> void ExpectRows(const List& rows, std::string_view section, std::string_view list) {
    if (rows.empty()) SectionError(section, "the list \"" + std::string(list) + "\" is missing or empty");
}

// The list `member` of a section, read by the JSON reader (names without regard to case).
template <class T>
std::vector<std::shared_ptr<T>> ReadRows(const nlohmann::json& section, std::string_view name,
                                         const std::string& member) {
    ExpectSection(section, name);
    std::vector<std::shared_ptr<T>> rows;
    try {
        // The list's own name must match exactly; only names inside its rows ignore case. If the
        // list is absent, rows stays empty and ExpectRows below reports it.
        if (const nlohmann::json* list = engine::json::FindMember(section, member, Names::Exact))
            engine::json::ReadJson(*list, rows, Names::IgnoreCase, member);
    } catch (const engine::json::FieldError& e) {
        SectionError(name, e.what());
    }
    ExpectRows(rows, name, member);
    return rows;
}

} // namespace

GameConfig::GameConfig() : GameConfig(std::string(BuiltinText())) {}

// configJs_ keeps the packed form; the unpacked text lives only until Init returns.
GameConfig::GameConfig(std::string packed) : configJs_(std::move(packed)) {
    std::string text;
    try {
        text = Fernwood::Engine::FWCatogery::Decompress(configJs_);
    } catch (const std::exception& e) {
        throw std::runtime_error(kWhat + ": the stored text cannot be unpacked: " + e.what());
    }
    Init(text);
}

void GameConfig::Init(const std::string& text) {
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw std::runtime_error(kWhat + ": not valid JSON: " + e.what());
    }
    if (!root.is_object())
        throw std::runtime_error(kWhat + ": expected an object at the top, got " +
                                 engine::json::DescribeKind(root));

    // Everything is decoded into locals first, so a failure leaves this object as it was.
    JsonConfig top;
    engine::json::ReadJson(root, top, Names::IgnoreCase);

    // Sections are decoded in a fixed order, so when several are faulty the error names the
    // earliest.
    auto store = ReadRegistered<Store>(top.Store, "Store");
    ExpectRows(store->storeConfigs, "Store", "storeConfigs");

    auto tasks = ReadRows<TaskInfo>(top.task, "task", "task");

    auto strategy = ReadRegistered<Strategy>(top.strategy, "Strategy");
    ExpectRows(strategy->strategy, "Strategy", "strategy");

    auto map = ReadRegistered<Map>(top.map, "map");
    ExpectRows(map->map, "map", "map");
    ExpectRows(map->landmark, "map", "landmark");

    auto buyRows = ReadRows<BuyConfig>(top.buyCatConfig, "buyCatConfig", "buyCatConfig");
    for (std::size_t i = 0; i < buyRows.size(); ++i) {
        try {
            // Init reports bad rows with std::invalid_argument; this turns it into the
            // std::runtime_error that callers expect and adds the index, so the third row shows as
            // buyCatConfig[2].
            buyRows[i]->Init();
        } catch (const std::invalid_argument& e) {
            SectionError("buyCatConfig", "buyCatConfig[" + std::to_string(i) + "]: " + e.what());
        }
    }

    auto limits = ReadRows<Config>(top.GameConfig, "GameConfig", "GameConfig");

    std::unordered_map<std::type_index, std::any> sections;
    // The stored type must be exactly std::shared_ptr<T> for the key's T, because the any_cast in
    // GetConfig throws on any other type.
    sections[std::type_index(typeid(Store))] = store;
    sections[std::type_index(typeid(Strategy))] = strategy;
    sections[std::type_index(typeid(Map))] = map;

    // Moving top must wait until here, since the reads above take their sections from it.
    GamejsonConfig_ = std::move(top);
    taskInfoList_ = std::move(tasks);
    BuyConfigList_ = std::move(buyRows);
    // Only the first limits row is used; front() is valid because ReadRows rejects an empty list.
    config_ = *limits.front();
    dictionary = std::move(sections);
}

template <class T> void GameConfig::Register(const std::string& json) {
    // If ReadSection throws, the earlier entry stays, as the right side of an assignment is
    // evaluated first. The checks for empty lists belong to Init and do not run here.
    dictionary[std::type_index(typeid(T))] = ReadSection<T>(json);
}

// The template's body is visible only in this source file, so another section type needs its own
// line here to link.
template void GameConfig::Register<Store>(const std::string& json);
template void GameConfig::Register<Strategy>(const std::string& json);
template void GameConfig::Register<Map>(const std::string& json);

} // namespace Parlor
