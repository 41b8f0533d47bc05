// The SDK's view tree: the canvas in the start scene, which views it lists, the back-key hook, and views
// made from their templates.
#include "support/RuntimeFixture.h"
#include "support/ScratchDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Resources.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "host/HostScene.h"
#include "sdk/SdkComponents.h"
#include "sdk/core/QMGlobalData.h"
#include "sdk/ui/PrefabManager.h"
#include "sdk/ui/QMCanvas.h"
#include "sdk/ui/QMLoadingView.h"
#include "sdk/ui/QMToastView.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using QM::QMCanvas;
using ::testing::IsEmpty;

// A view made in code (no template), closable by the back key when told so.
class PlainView : public QM::QMView<PlainView> {
    ENGINE_COMPONENT(PlainView)
};

// A view class without a template under "QMViews/".
class NoTemplateView : public QM::QMView<NoTemplateView> {
    ENGINE_COMPONENT(NoTemplateView)
};

// Every test but the start scene one builds its canvas by hand through MakeCanvas, so a test that
// has not called it yet runs with no SDK canvas at all.
// NothingIsCreatedWithoutACanvasOrWithoutATemplate depends on that.
class QMCanvasTest : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override { RegisterSdkComponents(); }
    void TearDown() override {
        // GameHeight is static and outlives the runtime of one test. The start scene test leaves
        // 1334 in it, so it goes back to 0 before the next test reads it.
        QM::QMGlobalData::GameHeight = 0;
        RuntimeFixture::TearDown();
    }

    // The SDK canvas as the start scene places it: a root overlay canvas drawn above the game's.
    QMCanvas* MakeCanvas() {
        engine::SceneObject* go = rt().GetScene().CreateObject("QMCanvas");
        auto* canvas = go->Add<engine::Canvas>();
        canvas->sortingOrder = 10;
        return go->Add<QMCanvas>();
    }

    // The view starts without a parent; only AddSubview puts it under the canvas. The object name
    // matters as well as the class, because a name such as "BigToastBox" keeps a view out of the
    // canvas's list.
    PlainView* MakeView(const std::string& name, bool closable) {
        auto* view = rt().GetScene().CreateObject(name)->Add<PlainView>();
        view->canRemoveByEscape = closable;
        return view;
    }

    // Unwraps the handles in subViews to raw pointers, in list order, so that a test can compare
    // the whole list with one expected vector.
    std::vector<IQMView*> Listed(QMCanvas* canvas) {
        std::vector<IQMView*> out;
        for (auto& v : canvas->subViews) out.push_back(v.Get());
        return out;
    }
};

TEST_F(QMCanvasTest, StartSceneCarriesTheCanvasAndTheToastIsReadableAtItsPath) {
    host::RegisterHostComponents();
    ASSERT_TRUE(host::LoadStartScene(rt()));
    // The lookup is checked for null, so the test also holds for a start scene without a QMSDK
    // object.
    if (auto* sdk = rt().GetScene().FindByName("QMSDK", true)) rt().GetScene().Destroy(sdk);
    QMCanvas* canvas = QMCanvas::Instance();
    ASSERT_NE(canvas, nullptr);
    // The height is already set here, before any frame is stepped. 1334 is the height of the
    // default 750 by 1334 screen.
    EXPECT_EQ(QM::QMGlobalData::GameHeight, 1334);
    EXPECT_GT(QMCanvas::SortingOrder(), rt().GetScene().Find("Canvas")->Get<engine::Canvas>()->sortingOrder);

    QM::QMToastView::Show("网络开小差，请稍后重试～", false, 2);
    engine::SceneObject* text = rt().GetScene().Find("/QMCanvas/QMToastView/toast/contentText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Get<engine::Text>()->text, "网络开小差，请稍后重试～");

    // Swaps the scene under the live canvas. The check afterwards compares with the pointer taken
    // before the load, so a newly made canvas would not pass, and the toast must still hang below
    // it.
    rt().GetScene().LoadEmpty();
    StepFrames(1);
    EXPECT_EQ(QMCanvas::Instance(), canvas);
    EXPECT_NE(rt().GetScene().Find("/QMCanvas/QMToastView"), nullptr);
}

// Covers both ways of being a toast: QMToastView by its class, and a PlainView only by the "Toast"
// in its object name. Both get the canvas as parent, yet neither enters subViews.
TEST_F(QMCanvasTest, ToastsAreParentedButNotListedByClassOrByObjectName) {
    QMCanvas* canvas = MakeCanvas();
    QM::QMToastView::Show("hello", false, 2);
    PlainView* named = MakeView("BigToastBox", true);
    canvas->AddSubview(named);

    QM::QMToastView* toast = QM::QMToastView::Instance();
    ASSERT_NE(toast, nullptr);
    EXPECT_THAT(Listed(canvas), IsEmpty());
    // The parent is checked twice, as the view tree reports it and as the scene hierarchy holds
    // it, since the two are separate links.
    for (IQMView* v : std::vector<IQMView*>{toast, named}) {
        EXPECT_EQ(v->GetParetn(), canvas);
        EXPECT_EQ(v->GetGameObject()->Parent(), &canvas->Owner());
    }
    // The named view was made closable on purpose: if it were listed, the back key would close it
    // and return true. False with both views alive shows that the key never reached them.
    EXPECT_FALSE(QMCanvas::OnEscapeClicked());
    EXPECT_FALSE(named->IsDestroyed());
    EXPECT_FALSE(toast->IsDestroyed());
}

// The back key looks at one view only, the last in the list. When that one may not close, the key
// is not passed on to earlier views, and OnEscapeClicked returns false.
TEST_F(QMCanvasTest, EscapeAsksOnlyTheLastListedView) {
    struct Case {
        const char* name;
        std::vector<bool> closable; // the listed views, first to last
        bool result;
        int closed; // index of the view that closed; -1: none
    };
    const std::vector<Case> cases = {
        {"no views", {}, false, -1},
        {"last may not close, an earlier one could", {true, false}, false, -1},
        {"last closes, the earlier one stays", {false, true}, true, 1},
        {"a single closable view", {true}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the canvas and views of the case before, so that the new canvas is the only one
        // the static OnEscapeClicked can find.
        rt().GetScene().DestroyAll();
        QMCanvas* canvas = MakeCanvas();
        std::vector<PlainView*> views;
        for (std::size_t i = 0; i < c.closable.size(); ++i) {
            views.push_back(MakeView("View" + std::to_string(i), c.closable[i]));
            canvas->AddSubview(views.back());
        }
        EXPECT_EQ(QMCanvas::OnEscapeClicked(), c.result);
        for (std::size_t i = 0; i < views.size(); ++i)
            EXPECT_EQ(views[i]->IsDestroyed(), static_cast<int>(i) == c.closed) << "view " << i;
        // A closed view leaves the list at once. With {false, true} the second view closes, so 2 -
        // 1 = 1 remains; with {true, false} nothing closes and both stay.
        EXPECT_EQ(canvas->subViews.size(), views.size() - (c.closed >= 0 ? 1 : 0));
    }
}

TEST_F(QMCanvasTest, EscapeSkipsAListedViewDestroyedElsewhere) {
    QMCanvas* canvas = MakeCanvas();
    PlainView* first = MakeView("First", true);
    // Not closable and last in the list: if the dead entry were still asked, the key would stop
    // there and return false. True therefore means it was passed over and First was asked instead.
    PlainView* gone = MakeView("Gone", false);
    canvas->AddSubview(first);
    canvas->AddSubview(gone);
    // Destroys the object through the scene, not through RemoveSubview, so the canvas is not told
    // and has to cope with the entry itself.
    rt().GetScene().Destroy(&gone->Owner());
    EXPECT_TRUE(QMCanvas::OnEscapeClicked());
    EXPECT_TRUE(first->IsDestroyed());
}

TEST_F(QMCanvasTest, AViewOpensOnceAndAfterClosingComesFreshFromTheSameTemplate) {
    QMCanvas* canvas = MakeCanvas();
    // Adds a view only while Instance() is null, so a second call gives back the open view and no
    // second copy appears under the canvas.
    auto open = [] {
        if (!QM::QMLoadingView::Instance()) QMCanvas::AddView<QM::QMLoadingView>(false);
        return QM::QMLoadingView::Instance();
    };
    QM::QMLoadingView* first = open();
    ASSERT_NE(first, nullptr);
    // Kept to compare at the end: the view made from the template is destroyed in between, and the
    // template must still be the same object.
    const engine::SceneObject* prefab = QM::PrefabManager::Load("QMViews/QMLoadingView");
    EXPECT_EQ(open(), first);
    EXPECT_EQ(canvas->Owner().ChildCount(), 1u);
    EXPECT_EQ(Listed(canvas), std::vector<IQMView*>{first});

    // No frame is stepped after this, so the destroyed mark, the cleared Instance() and the
    // emptied list must all be in place when the call returns.
    first->RemoveFromSuperView();
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_EQ(QM::QMLoadingView::Instance(), nullptr);
    EXPECT_THAT(Listed(canvas), IsEmpty());

    QM::QMLoadingView* second = open();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(QM::PrefabManager::Load("QMViews/QMLoadingView"), prefab);
    EXPECT_EQ(Listed(canvas), std::vector<IQMView*>{second});
}

TEST_F(QMCanvasTest, TemplatesAndMissesAreKeptPerRuntime) {
    testing_support::ScratchDir resources;
    const std::string file = "templates/QMViews/LateView.json";
    const char* path = "QMViews/LateView";
    // Points template loading at an empty scratch folder, where the path "QMViews/LateView" stands
    // for templates/QMViews/LateView.json.
    rt().GetResources().SetRoot(resources.Path());

    // A miss stays a miss in this runtime, even once the file is there.
    EXPECT_EQ(QM::PrefabManager::Load(path), nullptr);
    resources.Write(file, R"({"name": "LateView"})");
    EXPECT_EQ(QM::PrefabManager::Load(path), nullptr);
    {
        // A new runtime loads again, and keeps what it found.
        engine::Runtime next;
        // Load takes only a path, so the runtime it works for is implied. Once `next` exists, the
        // call must use its root and its own record of hits and misses, not the remembered miss of
        // the fixture's runtime.
        next.GetResources().SetRoot(resources.Path());
        const engine::SceneObject* found = QM::PrefabManager::Load(path);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->Name(), "LateView");
        // With the file gone, only the kept template can answer the next Load, and it must be the
        // same pointer.
        std::filesystem::remove(resources.Path() / file);
        EXPECT_EQ(QM::PrefabManager::Load(path), found);
    }
    // Nor does a later runtime take over the template of one that has ended.
    engine::Runtime later;
    // The file was removed in the block above, so null here means that this runtime looked for
    // itself; a template left over from `next` would give a non-null result.
    later.GetResources().SetRoot(resources.Path());
    EXPECT_EQ(QM::PrefabManager::Load(path), nullptr);
}

TEST_F(QMCanvasTest, AViewKeepsItsTemplateLayoutInsideTheCanvasOnAnyScreen) {
    rt().GetScreen().SetSize(1080, 1920);
    QMCanvas* canvas = MakeCanvas();
    auto* view = QMCanvas::AddView<QM::QMLoadingView>(false);
    ASSERT_NE(view, nullptr);
    // The overlay fills the canvas, so it covers the whole screen.
    const auto viewCorners = view->Owner().Transform().WorldCorners();
    const auto canvasCorners = canvas->Owner().Transform().WorldCorners();
    // Compares all four world corners, which catches a wrong size as well as a wrong position. The
    // 0.01 leaves room for float rounding in the canvas scaling.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(viewCorners[i].x, canvasCorners[i].x, 0.01f) << "corner " << i;
        EXPECT_NEAR(viewCorners[i].y, canvasCorners[i].y, 0.01f) << "corner " << i;
    }
}

TEST_F(QMCanvasTest, NothingIsCreatedWithoutACanvasOrWithoutATemplate) {
    EXPECT_EQ(QMCanvas::AddView<QM::QMLoadingView>(false), nullptr);
    EXPECT_FALSE(QMCanvas::OnEscapeClicked());
    EXPECT_EQ(rt().GetScene().FindByName("QMLoadingView", true), nullptr);

    QMCanvas* canvas = MakeCanvas();
    EXPECT_EQ(QMCanvas::AddView<NoTemplateView>(false), nullptr);
    // The path in the message is "QMViews/" followed by the class name, which is how AddView picks
    // the template of a view type.
    EXPECT_TRUE(log().Contains("资源为空:QMViews/NoTemplateView", engine::LogType::Error));
    EXPECT_EQ(canvas->Owner().ChildCount(), 0u);
    EXPECT_EQ(NoTemplateView::Instance(), nullptr);
}

TEST_F(QMCanvasTest, RemovingAnUnlistedViewDestroysItAndTheCanvasItselfDoesNotClose) {
    QMCanvas* canvas = MakeCanvas();
    PlainView* listed = MakeView("Listed", false);
    canvas->AddSubview(listed);
    // Never passed to AddSubview, so the canvas has no entry for it. RemoveSubview must still
    // destroy it and leave the listed view in place.
    PlainView* stray = MakeView("Stray", false);
    canvas->RemoveSubview(stray);
    EXPECT_TRUE(stray->IsDestroyed());
    EXPECT_EQ(Listed(canvas), std::vector<IQMView*>{listed});

    // Set so that the false from Dismiss comes from the canvas's own refusal and not from the flag
    // that keeps other views open.
    canvas->canRemoveByEscape = true;
    EXPECT_FALSE(canvas->Dismiss());
    canvas->RemoveFromSuperView();
    EXPECT_FALSE(canvas->IsDestroyed());
    EXPECT_EQ(QMCanvas::Instance(), canvas);
}

} // namespace
