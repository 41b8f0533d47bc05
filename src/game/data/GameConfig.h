#pragma once
// The game's built-in configuration: the cat catalogue, the buy table, the journey map, the quiz items,
// the task texts and the global limits, one JSON text compiled into the program (packed with
// Fernwood::Engine::FWCatogery::Compress; see tools/configgen and resources/config/game_config.json).
// Decoded once, when the game object is created; read-only afterwards except the two A/B switches.
#include "game/data/BuyConfig.h"
#include "game/data/Config.h"
#include "game/data/JsonConfig.h"
#include "game/data/TaskInfo.h"

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Parlor {

class GameConfig {
  public:
    // Unpacks the compiled-in text and decodes it (Init).
    GameConfig();
    // Decodes the given packed text instead (tests).
    explicit GameConfig(std::string packed);

    // Decodes the JSON text into the sections. Throws std::runtime_error naming the section when the
    // text is not valid or a section is missing or malformed.
    void Init(const std::string& text);

    // Reads one section text with the record mapper into a new T and keeps it under T (replacing any
    // earlier one). Defined for Store, Strategy and Map.
    template <class T> void Register(const std::string& json);

    // The section registered under T (the same object on every call), or null.
    template <class T> std::shared_ptr<T> GetConfig() const {
        auto it = dictionary.find(std::type_index(typeid(T)));
        if (it == dictionary.end()) return nullptr;
        return std::any_cast<std::shared_ptr<T>>(it->second);
    }

    // The packed form compiled into the program.
    static std::string_view BuiltinText();

    int MixtureViewHeight = 500;

    const Config& config() const { return config_; }
    const std::vector<std::shared_ptr<BuyConfig>>& BuyConfigList() const { return BuyConfigList_; }
    const std::vector<std::shared_ptr<TaskInfo>>& taskInfoList() const { return taskInfoList_; }
    int certification() const { return certification_; }
    void certification(int v) { certification_ = v; }
    int wxlogin() const { return wxlogin_; }
    void wxlogin(int v) { wxlogin_ = v; }
    const JsonConfig& GamejsonConfig() const { return GamejsonConfig_; }
    const std::string& configJs() const { return configJs_; }

  private:
    Config config_;
    std::vector<std::shared_ptr<BuyConfig>> BuyConfigList_;
    std::vector<std::shared_ptr<TaskInfo>> taskInfoList_;
    int certification_ = 0;
    int wxlogin_ = 0;
    JsonConfig GamejsonConfig_;
    std::string configJs_;
    std::unordered_map<std::type_index, std::any> dictionary;
};

} // namespace Parlor
