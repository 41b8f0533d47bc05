// The merge effect from its real template, and the pool of effects.
#include "engine/anim/Animation.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Resources.h"
#include "engine/ui/Image.h"
#include "framework/SoundMgr.h"
#include "framework/messages/MessageDispacher.h"
#include "game/Game.h"
#include "game/grid/Effect_BlendCat.h"
#include "game/grid/SyntheticAnimMgr.h"
#include "host/HostScene.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using engine::SceneObject;
using engine::Vec3;

namespace {

// Drives the merge effect from its real template inside a running scene and reads the result back
// through the sprites, the object's active state and the log. The tests share one cycle:
// instantiate, run a frame so that the effect starts and hides, show it with SetCatObj, hand a
// completion to CallBack, then step past the clip's end. The pool test goes through
// SyntheticAnimMgr instead, which creates and shows the effects itself. Waits are derived from the
// clip's own length where timing matters, so they follow the template.
class MergeEffectTest : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override { RegisterEffectComponents(); }

    // A parent that is moved and scaled, so world and local positions differ.
    SceneObject* MakeParent() {
        SceneObject* p = rt().GetScene().CreateObject("Board");
        p->Transform().SetLocalPosition({5, -2, 0});
        p->Transform().SetLocalScale({0.01f, 0.01f, 1});
        return p;
    }
    // Null when the template can't be instantiated or lacks the component, so callers assert on
    // the result before using it. Without a parent argument the effect gets a null parent.
    Effect_BlendCat* MakeEffect(SceneObject* parent = nullptr) {
        SceneObject* obj = rt().GetResources().Instantiate("Effect/Effect_BlendCat", parent);
        if (!obj) return nullptr;
        return obj->Get<Effect_BlendCat>();
    }
    static std::string SpriteOf(const Effect_BlendCat& e, std::size_t i) {
        engine::Image* image = e.CatImage.at(i).Get();
        return image && image->sprite ? image->sprite->path : std::string("<none>");
    }
    // Gives 0 when there is no animation or default clip. Callers that subtract from the length
    // must rule that out first.
    float ClipLength(const Effect_BlendCat& e) {
        auto* anim = e.Owner().Get<engine::Animation>();
        return anim && anim->DefaultClip() ? anim->DefaultClip()->length : 0;
    }
};

TEST_F(MergeEffectTest, TemplateLoadsCleanlyAndHidesItselfAtStart) {
    Effect_BlendCat* fx = MakeEffect(MakeParent());
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
    EXPECT_EQ(log().Count(engine::LogType::Warning), 0u);
    ASSERT_EQ(fx->CatImage.size(), 3u);
    for (auto& image : fx->CatImage) EXPECT_NE(image.Get(), nullptr);
    // The clip ends with the completion event.
    auto* anim = fx->Owner().Get<engine::Animation>();
    ASSERT_NE(anim, nullptr);
    ASSERT_NE(anim->DefaultClip(), nullptr);
    // Accepts 0.9 to 1.5 s. The fixed waits of 2 and 3 s in these tests are longer than that whole
    // range.
    EXPECT_NEAR(anim->DefaultClip()->length, 1.2f, 0.3f);
    ASSERT_FALSE(anim->DefaultClip()->events.empty());
    EXPECT_EQ(anim->DefaultClip()->events.back().function, "EndAnimation");
    EXPECT_FLOAT_EQ(anim->DefaultClip()->events.back().time, anim->DefaultClip()->length);

    EXPECT_TRUE(fx->Owner().ActiveSelf());
    StepFrames(1);
    EXPECT_FALSE(fx->Owner().ActiveSelf());
    EXPECT_EQ(fx->animation(), anim);
    // Hidden, it stays hidden and nothing completes.
    int runs = 0;
    // A completion alone must not start the clip: SetCatObj was never called, and 3 s would be
    // enough for a clip to reach its end event.
    fx->CallBack([&] { ++runs; });
    Step(3);
    EXPECT_FALSE(fx->Owner().ActiveSelf());
    EXPECT_EQ(runs, 0);
}

TEST_F(MergeEffectTest, SetCatObjShowsTheCatsThreeUnitsAboveThePosition) {
    struct Case {
        const char* name;
        std::vector<std::string> icons;
        std::vector<std::string> sprites; // after the call, starting from 3081/3082/3083
    };
    // Each icon becomes the sprite "cat/" plus its name, matched to the images by index. Images
    // without an icon keep their previous sprite, and icons beyond the third image are ignored.
    std::vector<Case> cases = {
        {"all three", {"3061", "3062", "3063"}, {"cat/3061", "cat/3062", "cat/3063"}},
        {"one icon leaves the others", {"3070"}, {"cat/3070", "cat/3082", "cat/3083"}},
        {"two icons", {"3071", "3072"}, {"cat/3071", "cat/3072", "cat/3083"}},
        {"no icons", {}, {"cat/3081", "cat/3082", "cat/3083"}},
        {"more icons than images", {"3064", "3065", "3066", "3067"}, {"cat/3064", "cat/3065", "cat/3066"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Effect_BlendCat* fx = MakeEffect(MakeParent());
        ASSERT_NE(fx, nullptr);
        StepFrames(1); // started and hidden
        // Gives all three images known sprites first, so that a row with fewer icons can tell an
        // untouched image from a changed one.
        fx->SetCatObj({0, 0, 0}, {"3081", "3082", "3083"});
        Step(2); // let that show end
        ASSERT_FALSE(fx->Owner().ActiveSelf());

        fx->SetCatObj({1.5f, -4, 0.25f}, c.icons);
        EXPECT_TRUE(fx->Owner().ActiveInHierarchy());
        // World position, with y raised by 3: -4 becomes -1. Under the parent at (5, -2, 0) scaled
        // by 0.01, that is local (-350, 100, 0.25), so an effect that wrote local coordinates
        // would fail here.
        Vec3 at = fx->Owner().Transform().Position();
        EXPECT_NEAR(at.x, 1.5f, 1e-4f);
        EXPECT_NEAR(at.y, -1.0f, 1e-4f);
        EXPECT_NEAR(at.z, 0.25f, 1e-4f);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(SpriteOf(*fx, i), c.sprites[i]) << "image " << i;
        EXPECT_TRUE(fx->Owner().Get<engine::Animation>()->IsPlaying());
    }
}

TEST_F(MergeEffectTest, CompletionRunsOnceAtTheClipsEndAndTheEffectHides) {
    Effect_BlendCat* fx = MakeEffect(MakeParent());
    ASSERT_NE(fx, nullptr);
    StepFrames(1);
    const float length = ClipLength(*fx);
    // Keeps the step of length - 0.1 below positive, also when ClipLength found no clip and gave
    // 0.
    ASSERT_GT(length, 0.2f);

    int first = 0;
    fx->SetCatObj({0, 0, 0}, {"3061", "3061", "3062"});
    fx->CallBack([&] {
        ++first;
        // The completion runs while the effect still shows.
        EXPECT_TRUE(fx->Owner().ActiveSelf());
    });
    // The two steps straddle the end event: with a 1.2 s clip the checks fall at 1.1 s and 1.3 s.
    Step(length - 0.1);
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(fx->Owner().ActiveSelf());
    Step(0.2);
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(fx->Owner().ActiveSelf());
    // Longer than another whole clip, so a looping animation or a completion that is kept and run
    // again would raise the count.
    Step(3);
    EXPECT_EQ(first, 1);

    // The next merge replays the clip from its start with the new completion.
    int second = 0;
    Step(0.5);
    fx->SetCatObj({0, 0, 0}, {"3062", "3062", "3063"});
    fx->CallBack([&] { ++second; });
    Step(length - 0.1);
    EXPECT_EQ(second, 0);
    Step(0.2);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(fx->Owner().ActiveSelf());
}

TEST_F(MergeEffectTest, FailingCompletionIsLoggedAndTheEffectStillHides) {
    Effect_BlendCat* fx = MakeEffect();
    ASSERT_NE(fx, nullptr);
    StepFrames(1);
    fx->SetCatObj({0, 0, 0}, {"3061"});
    // The exception has to be caught and logged on the way: if it left Step, the test would end
    // here, and if it cut the end handling short, the effect would stay visible.
    fx->CallBack([] { throw std::runtime_error("merge broke"); });
    Step(ClipLength(*fx) + 0.1);
    EXPECT_TRUE(log().Contains("merge broke", engine::LogType::Exception));
    EXPECT_FALSE(fx->Owner().ActiveSelf());
}

TEST_F(MergeEffectTest, PoolReusesAnIdleEffectAndMakesANewOneWhenAllAreBusy) {
    SceneObject* parent = MakeParent();
    SyntheticAnimMgr pool(parent);

    // The pool starts empty, so the first request has to create an effect under the given parent.
    pool.SetAnim({1, 1, 0}, {"3061", "3061", "3062"});
    ASSERT_EQ(pool.catAnim.size(), 1u);
    Effect_BlendCat* first = pool.catAnim[0].Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Owner().Parent(), parent);
    // A fresh copy shown before it started stays visible.
    StepFrames(1);
    EXPECT_TRUE(first->Owner().ActiveSelf());
    EXPECT_EQ(SpriteOf(*first, 2), "cat/3062");

    // Only one frame has passed since the first show, so the first effect is still busy and a
    // second one is added.
    pool.SetAnim({2, 2, 0}, {"3063", "3063", "3064"});
    ASSERT_EQ(pool.catAnim.size(), 2u);
    Effect_BlendCat* second = pool.catAnim[1].Get();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Owner().Parent(), parent);
    // The requested y of 2 plus the effect's own offset of 3.
    EXPECT_NEAR(second->Owner().Transform().Position().y, 5.0f, 1e-4f);

    // The first effect was shown a frame earlier, so waiting out the second one's clip ends both.
    Step(ClipLength(*second) + 0.1);
    EXPECT_FALSE(first->Owner().ActiveSelf());
    EXPECT_FALSE(second->Owner().ActiveSelf());

    // With both idle, the earlier entry of catAnim is taken and the list doesn't grow.
    pool.SetAnim({3, 3, 0}, {"3065"});
    ASSERT_EQ(pool.catAnim.size(), 2u);
    EXPECT_TRUE(first->Owner().ActiveSelf());
    EXPECT_FALSE(second->Owner().ActiveSelf());
    EXPECT_EQ(SpriteOf(*first, 0), "cat/3065");
    EXPECT_NEAR(first->Owner().Transform().Position().x, 3.0f, 1e-4f);

    // Collected actions are never run by the pool.
    int runs = 0;
    pool.CallBack([&] { ++runs; });
    pool.CallBack([&] { ++runs; });
    Step(3);
    EXPECT_EQ(runs, 0);
}

TEST_F(MergeEffectTest, TheMergeSoundPlaysOnceThroughTheGamesSoundService) {
    // The dispatcher is a singleton that outlives a test, so handlers are removed before the game
    // registers its own and again at the end.
    MessageDispacher::Instance().Clear();
    host::RegisterHostComponents();
    ASSERT_TRUE(host::LoadStartScene(rt()));
    Parlor::Game* game = Parlor::Game::instance();
    ASSERT_NE(game, nullptr);
    Effect_BlendCat* fx = MakeEffect();
    ASSERT_NE(fx, nullptr);
    StepFrames(3);

    // Counts sources that are playing the merge clip right now. Empty entries and sources without
    // a clip are skipped.
    auto mergeSounds = [&] {
        int n = 0;
        for (auto& source : game->soundMgr()->AudioSourceList)
            if (source && source->clip && source->clip->path == "music/合成音效" && source->isPlaying()) ++n;
        return n;
    };
    // The effect has started and hidden by now without a sound, so the one counted next comes from
    // SetCatObj.
    EXPECT_EQ(mergeSounds(), 0);
    fx->SetCatObj({0, 0, 0}, {"3061", "3061", "3062"});
    EXPECT_EQ(mergeSounds(), 1);
    MessageDispacher::Instance().Clear();
}

} // namespace
