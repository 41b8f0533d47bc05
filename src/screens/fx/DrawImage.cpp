/*
 * Rocks its object with one endless tween made on waking; pausing and resuming only change that
 * tween's time scale.
 */
#include "screens/fx/DrawImage.h"

#include "engine/anim/Sequence.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/io/PropertyReader.h"
#include "engine/ui/Text.h"

namespace {
constexpr float kSwayAngle = -3;
constexpr float kSwaySeconds = 0.5f;
} // namespace

void DrawImage::Wake() {
    // Waking again while a sway is active must not stack a second rotation on the same object.
    if (mySway) return;
    engine::Sequence* sway = engine::tween::NewSequence();
    // Yoyo plays every second pass backwards: 0.5 s out plus 0.5 s back makes a full cycle of 1 s.
    sway->Append(engine::tween::LocalRotate(&Owner(), {0, 0, kSwayAngle}, kSwaySeconds))
        ->SetLoops(-1, engine::LoopType::Yoyo)
        ->SetTarget(&Owner());
    mySway = sway;
    sway->SetTimeScale(1);
}

void DrawImage::SetText(std::string str) {
    if (engine::Text* t = textImage.Get()) t->SetText(std::move(str));
}

void DrawImage::ResumeSway() {
    if (engine::Tween* t = mySway.Get()) t->SetTimeScale(1);
}

void DrawImage::PauseSway() {
    // Scale 0 keeps the tween alive at its current angle, which killing it would not.
    if (engine::Tween* t = mySway.Get()) t->SetTimeScale(0);
}

void DrawImage::RemapReferences(const engine::CloneMap& map) { map.Remap(textImage); }

void DrawImage::Register(engine::ComponentRegistry& registry) {
    registry.Register<DrawImage>("DrawImage", [](DrawImage& c, const engine::PropertyReader& p) {
        c.textImage = p.Component<engine::Text>("textImage");
    });
}
