/*
 * Moves one icon along one of three tween flights and hands it to a callback on arrival. Each
 * flight first stops the one before, places the icon at its start, builds a sequence and keeps the
 * handle in `flight_`. Completion goes through Land, which clears the handle before the callback
 * runs, so the callback may pool the icon or start it again. The sequences capture an engine::Ref
 * and not a plain pointer, so an icon destroyed in flight reports no landing.
 */
#include "game/fx/RewardConllectItem.h"

#include "engine/anim/Sequence.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/PropertyReader.h"

#include <cmath>
#include <utility>

namespace SDKWrapper {

namespace {

float Distance(engine::Vec3 a, engine::Vec3 b) {
    const engine::Vec3 d = b - a;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

} // namespace

void RewardConllectItem::PlayRandom(engine::SpritePtr sprite, engine::Vec3 from, engine::Vec3 to, float delay,
                                    Landed callback) {
    Stop();
    engine::SceneObject& obj = Owner();
    engine::Image* picture = image.Get();
    if (picture) {
        // Read only once, before the first tint: a flight leaves the picture white, and a reused
        // icon would otherwise record white as its starting colour.
        if (!colorKept_) {
            startColor_ = picture->GetColor();
            colorKept_ = true;
        }
        picture->sprite = std::move(sprite);
        picture->SetColor(startColor_);
    }
    obj.Transform().SetPosition(from);
    // Each axis is drawn on its own. From (100, 50), rx = 12 and ry = -30 end the burst at (112,
    // 20); z does not change.
    const float rx = engine::Random::Range(-kBurst, kBurst);
    const float ry = engine::Random::Range(-kBurst, kBurst);

    engine::Sequence* seq = engine::tween::NewSequence();
    seq->AppendInterval(delay);
    // The tint takes 0.1 and the joined move 0.2, so this step lasts 0.2 with or without a picture
    // and the landing time stays the same.
    if (picture)
        seq->Append(engine::tween::Tint(picture, engine::Color::White(), 0.1f))
            ->Join(engine::tween::Move(&obj, {from.x + rx, from.y + ry, from.z}, 0.2f)
                       ->SetEase(engine::Ease::OutCubic));
    else
        seq->Append(engine::tween::Move(&obj, {from.x + rx, from.y + ry, from.z}, 0.2f)
                        ->SetEase(engine::Ease::OutCubic));
    seq->AppendInterval(0.2f);
    seq->Append(engine::tween::Move(&obj, to, 0.5f));
    seq->SetTarget(&obj)->OnComplete(
        [self = engine::Ref<RewardConllectItem>(this), cb = std::move(callback)] {
            if (RewardConllectItem* item = self.Get()) item->Land(cb);
        });
    flight_ = seq;
}

void RewardConllectItem::PlaySingle(engine::SpritePtr sprite, engine::Vec3 from, engine::Vec3 to, float,
                                    Landed callback) {
    Stop();
    engine::SceneObject& obj = Owner();
    engine::Image* picture = image.Get();
    if (picture) {
        picture->overrideSprite = std::move(sprite);
        picture->SetNativeSize();
    }
    obj.Transform().SetPosition(from);
    engine::Sequence* seq = engine::tween::NewSequence();
    seq->Append(engine::tween::Move(&obj, to, 1.0f));
    // Inserted times count from the start of the sequence: the fade runs from 0.8 to 1.0 and the
    // shrinking from 0.5 to 1.0, so both end together with the move.
    if (picture) seq->Insert(0.8f, engine::tween::Tint(picture, engine::Color::Clear(), 0.2f));
    seq->Insert(0.5f, engine::tween::Scale(&obj, 0.2f, 0.5f));
    seq->SetTarget(&obj)->OnComplete(
        [self = engine::Ref<RewardConllectItem>(this), cb = std::move(callback)] {
            if (RewardConllectItem* item = self.Get()) item->Land(cb);
        });
    flight_ = seq;
}

void RewardConllectItem::Play(engine::Vec3 from, engine::Vec3 to, float delay, Landed callback) {
    Stop();
    engine::SceneObject& obj = Owner();
    obj.SetActive(true);
    const int offset = engine::Random::Range(-1, 1);
    const engine::Vec3 mid{(from.x + to.x) / 2 + static_cast<float>(offset), (from.y + to.y) / 2, from.z};
    // Even speed along the two segments: each gets its share of the 10 seconds by length.
    constexpr float kSeconds = 10;
    const float first = Distance(from, mid);
    const float total = first + Distance(mid, to);
    // From (0, 0) to (8, 0) with offset -1 the middle is (3, 0): 3 of 8 units give 3.75 s, and the
    // second part gets 6.25 s. A path of zero length is split in halves to avoid dividing by zero.
    const float firstSeconds = total > 0 ? kSeconds * first / total : kSeconds / 2;
    obj.Transform().SetPosition(from);
    engine::Sequence* seq = engine::tween::NewSequence();
    seq->AppendInterval(delay);
    seq->Append(engine::tween::Move(&obj, mid, firstSeconds)->SetEase(engine::Ease::Linear));
    seq->Append(engine::tween::Move(&obj, to, kSeconds - firstSeconds)->SetEase(engine::Ease::Linear));
    seq->SetTarget(&obj)->OnComplete(
        [self = engine::Ref<RewardConllectItem>(this), cb = std::move(callback)] {
            if (RewardConllectItem* item = self.Get()) item->Land(cb);
        });
    flight_ = seq;
}

void RewardConllectItem::Stop() {
    flight_.Kill();
    flight_.Reset();
}

void RewardConllectItem::Land(const Landed& callback) {
    flight_.Reset();
    // Component and owner are both tested, because the callback uses the owner and may put the
    // icon back into a pool.
    if (IsDestroyed() || Owner().IsDestroyed()) return;
    if (callback) callback(*this);
}

// Redirects `image` through the clone map, so that a cloned icon draws with its own picture and
// not with the template's.
void RewardConllectItem::RemapReferences(const engine::CloneMap& map) { map.Remap(image); }

void RewardConllectItem::Register(engine::ComponentRegistry& registry) {
    registry.Register<RewardConllectItem>("SDKWrapper::RewardConllectItem",
                                          [](RewardConllectItem& c, const engine::PropertyReader& p) {
                                              // Without the key `image` is not set, and the
                                              // flights then skip their picture steps.
                                              if (p.Has("image"))
                                                  c.image = p.Component<engine::Image>("image");
                                          });
}

} // namespace SDKWrapper
