/*
 * Holds back a close button until a countdown ends. StartTimer sets times, each tick lowers it and
 * updates the label, and a click reaches the callback only at 0, which is also the value before
 * any countdown.
 */
#include "sdk/ui/widgets/CountdownCloseBtn.h"

#include "engine/core/Scene.h"
#include "engine/ui/Text.h"
#include "framework/ui/ButtonClickHelper.h"
#include "sdk/core/Timer.h"

#include <string>

namespace QM {

namespace {
constexpr const char* kClickable = "X";
}

void CountdownCloseBtn::RemapReferences(const engine::CloneMap& map) { map.Remap(contentText); }

void CountdownCloseBtn::Start() {
    engine::Ref<CountdownCloseBtn> self(this);
    ButtonClickHelper::AddClickEvent(&Owner(), [self](engine::SceneObject* go) {
        if (CountdownCloseBtn* button = self.Get()) button->OnCloseClicked(go);
    });
}

void CountdownCloseBtn::OnDestroy() {
    if (timer) timer->Destroy();
    timer.reset();
}

void CountdownCloseBtn::StartTimer(float duration, int repeat) {
    if (duration == 0 || repeat == 0) {
        ShowLabel(kClickable);
        return;
    }
    // A timer left running would also lower the new count.
    if (timer) timer->Destroy();
    times = repeat;
    ShowLabel(std::to_string(repeat));
    engine::Ref<CountdownCloseBtn> self(this);
    timer = Timer::Create(
        duration, repeat,
        [self] {
            if (CountdownCloseBtn* button = self.Get()) button->Tick();
        },
        true);
    timer->Start();
}

void CountdownCloseBtn::Tick() {
    // The old value decides the label: a repeat of 3 shows 3 at once, then 2, 1 and X on the
    // ticks.
    const int before = times--;
    ShowLabel(before == 1 ? std::string(kClickable) : std::to_string(times));
}

void CountdownCloseBtn::OnCloseClicked(engine::SceneObject*) {
    if (times != 0) return;
    if (closeClickedDelegate) closeClickedDelegate();
}

void CountdownCloseBtn::ShowLabel(const std::string& value) {
    if (engine::Text* text = contentText.Get()) text->SetText(value);
}

} // namespace QM
