#pragma once
// One check-in node of the travel map (template "Map/ClockNode"), standing for one scenic spot of the
// city on display. Its state is set by the map: open (reached, not yet checked in: "打卡", marker
// shown, tappable), not yet reached ("未打卡") or checked in ("已打卡"). A new node is not tappable and
// hides its marker until a state is set. A tap on an open node opens the check-in panel (EnumUI 9).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <string_view>

namespace engine {
class Button;
class ComponentRegistry;
class Image;
class SceneObject;
class Text;
} // namespace engine

class ClockNode : public engine::Component {
    ENGINE_COMPONENT(ClockNode)
  public:
    static constexpr std::string_view kOpenText = "打卡";
    static constexpr std::string_view kNotReachedText = "未打卡";
    static constexpr std::string_view kDoneText = "已打卡";
    static constexpr engine::Color kOpenColor{0.8f, 1, 0, 1};
    static constexpr engine::Color kPlainColor{1, 1, 1, 1};
    // The gift sprite is this prefix followed by 1 (done), 2 (open) or 3 (not yet reached).
    static constexpr std::string_view kGiftPrefix = "Texture/libao_";
    static constexpr std::string_view kTapKey = "地图_点击打卡";

    engine::Ref<engine::Button> thisButton;
    engine::Ref<engine::Text> text;
    engine::Ref<engine::Image> conditionImage;
    engine::Ref<engine::Image> pitchImage;

    // true: open; false: the spot is not reached yet.
    void SetData(bool b);
    // true: open; false: the check-in is done.
    void SetRecord(bool b);
    // The button's click: only an open node reacts (its button is off otherwise).
    void onClick();

    // Whether a tap on the node reaches onClick.
    bool Tappable() const;

    void RemapReferences(const engine::CloneMap& map) override;

    // Registers "ClockNode": `thisButton` (engine::Button), `text` (engine::Text), `conditionImage`,
    // `pitchImage` (engine::Image).
    static void Register(engine::ComponentRegistry& registry);

  protected:
    void Wake() override;

  private:
    void Show(bool open, std::string_view closedText, int closedGift);
};
