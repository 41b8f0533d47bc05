#pragma once
// The close button of the SDK's pop-ups: it can count down before it may be clicked. The label shows the
// steps left and "X" once the button works; a click then runs the owner's callback.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {
class SceneObject;
class Text;
} // namespace engine

namespace QM {

class Timer;

class CountdownCloseBtn : public engine::Component {
    ENGINE_COMPONENT(CountdownCloseBtn)

  public:
    using OnCloseClickedDelegate = std::function<void()>;

    CountdownCloseBtn() = default;
    // A copy keeps the template's label; timer, count and callback are its own.
    CountdownCloseBtn(const CountdownCloseBtn& other)
        : engine::Component(other), contentText(other.contentText) {}

    // Template field: the label.
    engine::Ref<engine::Text> contentText;
    // The running countdown (null before the first one).
    std::shared_ptr<Timer> timer;
    // Steps left; 0 = clickable.
    int times = 0;
    // Set by the owning view; run by a click while the count is 0.
    OnCloseClickedDelegate closeClickedDelegate;

    // With `duration` or `repeat` 0 the label shows "X" and nothing else changes. Otherwise a new
    // countdown of `repeat` steps, one every `duration` seconds of scaled time, replaces any running one:
    // the label shows the steps left, and "X" after the last.
    void StartTimer(float duration, int repeat);
    void OnCloseClicked(engine::SceneObject* obj);

    void RemapReferences(const engine::CloneMap& map) override;

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    void ShowLabel(const std::string& value);
    void Tick();
};

} // namespace QM
