#pragma once
// Demo behaviour: a click on the Button of this object rewrites the title text. "{count}" in
// `clickedText` becomes the number of clicks so far.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>

namespace engine {
class Text;
class Button;
} // namespace engine

namespace host {

class DemoTitleButton : public engine::Component {
    ENGINE_COMPONENT(DemoTitleButton)
  public:
    engine::Ref<engine::Text> title;
    std::string clickedText = "Clicked {count}";

    int Clicks() const { return clicks_; }
    void RemapReferences(const engine::CloneMap& map) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnClick();

    int clicks_ = 0;
    engine::Ref<engine::Button> button_;
    int listener_ = 0;
};

} // namespace host
