// Dirty marking of graphics: marks are collected and rebuilt once before input, a graphic that is not
// live waits until it is enabled, and material writes mark the material of the object's graphic.
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/MaterialPropertyBag.h"
#include "engine/ui/input/EventSystem.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class Quad : public Graphic {
    ENGINE_COMPONENT(Quad)
};

struct World {
    Runtime rt;
    SceneObject* object = nullptr;
    Quad* quad = nullptr;

    World() {
        SceneObject* canvas = rt.GetScene().CreateObject("Canvas");
        canvas->Add<Canvas>();
        object = rt.GetScene().CreateObject("Quad", canvas);
        object->Transform().SetSizeDelta({40, 20});
        quad = object->Add<Quad>();
    }
    void Frame() { rt.Frame(1.0f / 60); }
};

TEST(GraphicDirty, MarksCollectIntoOneRebuildBeforeTheNextFrame) {
    World w;
    w.quad->SetVerticesDirty();
    w.quad->SetAllDirty();
    w.quad->SetLayoutDirty();
    EXPECT_EQ(w.quad->dirtyCount(), 3u);
    EXPECT_TRUE(w.quad->IsVerticesDirty());
    EXPECT_EQ(w.quad->meshBuildCount(), 0u);

    w.Frame();
    EXPECT_EQ(w.quad->meshBuildCount(), 1u);
    EXPECT_FALSE(w.quad->IsVerticesDirty());
    EXPECT_FALSE(w.quad->IsLayoutDirty());
    EXPECT_FALSE(w.quad->IsMaterialDirty());
    // The default mesh: the rect around the pivot as two triangles.
    ASSERT_EQ(w.quad->mesh().currentVertCount(), 4u);
    EXPECT_EQ(w.quad->mesh().triangleCount(), 2u);
    EXPECT_FLOAT_EQ(w.quad->mesh().vertices()[0].position.x, -20);
    EXPECT_FLOAT_EQ(w.quad->mesh().vertices()[2].position.y, 10);

    // Nothing marked: nothing rebuilt.
    w.Frame();
    w.Frame();
    EXPECT_EQ(w.quad->meshBuildCount(), 1u);
}

TEST(GraphicDirty, AMaterialMarkRebuildsNoMesh) {
    World w;
    w.quad->SetMaterialDirty();
    w.Frame();
    EXPECT_FALSE(w.quad->IsMaterialDirty());
    EXPECT_EQ(w.quad->meshBuildCount(), 0u);
}

TEST(GraphicDirty, AGraphicThatIsNotLiveWaitsUntilEnabled) {
    World w;
    w.object->SetActive(false);
    w.quad->SetVerticesDirty();
    w.Frame();
    EXPECT_EQ(w.quad->meshBuildCount(), 0u);
    EXPECT_TRUE(w.quad->IsVerticesDirty());

    w.object->SetActive(true);
    w.Frame();
    EXPECT_EQ(w.quad->meshBuildCount(), 1u);
    EXPECT_FALSE(w.quad->IsVerticesDirty());
}

TEST(GraphicDirty, ARaycastSeesTheRebuiltMesh) {
    World w;
    w.Frame();
    w.quad->SetVerticesDirty();
    w.rt.Events().Raycast({0, 0});
    EXPECT_EQ(w.quad->meshBuildCount(), 1u);
}

TEST(GraphicDirty, MaterialWritesMarkTheGraphicsMaterial) {
    World w;
    auto* bag = w.object->Add<MaterialPropertyBag>();
    w.Frame();
    const auto before = w.quad->dirtyCount();
    bag->SetFloat("_Slider", 3);
    bag->SetVector("_Center", {1, 2, 0, 0});
    EXPECT_EQ(w.quad->dirtyCount(), before + 2);
    EXPECT_TRUE(w.quad->IsMaterialDirty());
    w.Frame();
    EXPECT_FALSE(w.quad->IsMaterialDirty());

    // A bag on an object without a graphic only counts its writes.
    SceneObject* bare = w.rt.GetScene().CreateObject("Bare");
    auto* lone = bare->Add<MaterialPropertyBag>();
    lone->SetFloat("_Slider", 1);
    EXPECT_EQ(lone->writeCount(), 1u);
}

} // namespace
