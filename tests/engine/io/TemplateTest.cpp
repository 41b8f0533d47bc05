/*
 * Checks how JSON templates become live scene objects. Instantiate builds a prototype of the
 * template in a detached part of the scene, then hands out copies whose references point inside
 * each copy; the fixture tests check the results, the wake counts and the error messages. The
 * Probe component carries the shared state: its static wake counter lives as long as the process,
 * so SetUp resets it before each fixture test. The later tests leave the fixture aside and check
 * the component registry, the property reader and the handling of layers directly, the last with
 * templates written inline.
 */
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Runtime.h"
#include "engine/io/PropertyReader.h"
#include "engine/io/Resources.h"
#include "engine/io/TemplateLoader.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/MaterialPropertyBag.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Text.h"
#include "engine/ui/layout/ContentSizeFitter.h"
#include "engine/ui/layout/GridLayoutGroup.h"
#include "engine/ui/layout/HorizontalLayoutGroup.h"
#include "engine/ui/layout/LayoutElement.h"
#include "engine/ui/layout/VerticalLayoutGroup.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/InputField.h"
#include "engine/ui/widgets/ScrollRect.h"
#include "engine/ui/widgets/Scrollbar.h"
#include "engine/ui/widgets/Slider.h"
#include "engine/ui/widgets/Toggle.h"
#include "engine/ui/widgets/ToggleGroup.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;
using testing_support::LogCapture;

namespace {

// A game-side component with references of every kind, counting how often any instance woke.
class Probe : public Component {
    ENGINE_COMPONENT(Probe)
  public:
    // Static, so prototypes, copies and nested instances add to the same count, and a component
    // that woke too early shows up even when the test holds no pointer to it.
    static inline int wakes = 0;

    int number = 0;
    std::string word;
    Ref<SceneObject> target;
    Ref<Text> label;
    // The Test/Panel template points this at the object that carries the probe, so the root of a
    // copy must be remapped as well as its descendants.
    Ref<SceneObject> self;
    std::vector<Ref<SceneObject>> list;
    Ref<Probe> okProbe;

    // Redirects each reference from the source tree to the matching object of the copy. A new Ref
    // field needs its own line here, because nothing else in this class redirects it;
    // ReferencesOfEachCopyPointIntoThatCopy checks the result.
    void RemapReferences(const CloneMap& map) override {
        map.Remap(target);
        map.Remap(label);
        map.Remap(self);
        map.Remap(list);
        map.Remap(okProbe);
    }

  protected:
    // Counts without calling anything else, so the totals in the tests are plain numbers of woken
    // probes.
    void Wake() override { ++wakes; }
};

// Runs before every fixture test against the process-wide registry, so the same name is registered
// again and again, and Register has to accept that.
void RegisterProbe() {
    ComponentRegistry::Global().Register<Probe>("test::Probe", [](Probe& c, const PropertyReader& p) {
        // Lets a template make its own loader throw. The Test/Throws case expects the exception to
        // end up as a logged error containing "boom" instead of escaping from Instantiate.
        if (p.Bool("explode", false)) throw std::runtime_error("boom");
        // The current value is passed as the default, so a property that the template leaves out
        // keeps the field's initial value.
        c.number = p.Int("number", c.number);
        c.word = p.String("word", c.word);
        c.target = p.Object("target");
        c.label = p.Component<Text>("label");
        c.self = p.Object("self");
        // Null entries are added too, which keeps each position in line with the JSON list: the
        // Test/Panel list has to come out with three elements although the third is null.
        for (SceneObject* o : p.ObjectList("list")) c.list.emplace_back(o);
        c.okProbe = p.Component<Probe>("okProbe");
    });
}

// Gives each test a new Runtime, since gtest constructs a fresh fixture object per test; no
// prototype loaded by one test is there for the next.
class TemplateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterProbe();
        Probe::wakes = 0;
        // Has to come before the first Instantiate or LoadTemplate, because the template names in
        // the tests are relative to this root.
        rt.GetResources().SetRoot(LC_TEST_DATA_DIR);
    }
    Resources& res() { return rt.GetResources(); }
    Scene& scene() { return rt.GetScene(); }

    Runtime rt;
};

// Walks one large template from the root down: names and rect first, then components, then plain
// children, and last an instance of another template nested inside it.
TEST_F(TemplateTest, BuildsObjectsRectsComponentsAndNestedTemplates) {
    LogCapture log;
    SceneObject* host = scene().CreateObject("Host");
    SceneObject* panel = res().Instantiate("Test/Panel", host);
    ASSERT_NE(panel, nullptr);
    // Checked before the details, so that a property refused with a log entry is noticed even if
    // its default happens to equal the expected value.
    EXPECT_EQ(log.Count(LogType::Error), 0u);
    EXPECT_EQ(log.Count(LogType::Warning), 0u);

    EXPECT_EQ(panel->Name(), "TipsPanel");
    EXPECT_EQ(panel->Tag(), "Panel");
    EXPECT_EQ(panel->Parent(), host);
    const RectTransform& t = panel->Transform();
    EXPECT_EQ(t.AnchorMin(), Vec2(0, 0));
    EXPECT_EQ(t.AnchorMax(), Vec2(1, 1));
    EXPECT_EQ(t.OffsetMin(), Vec2(10, 20));
    EXPECT_EQ(t.OffsetMax(), Vec2(-30, -40));
    EXPECT_FLOAT_EQ(t.LocalPosition().z, 5);
    EXPECT_EQ(t.LocalEulerAngles(), Vec3(0, 0, 90));
    EXPECT_EQ(t.LocalScale(), Vec3(2, 2, 1));

    auto* image = panel->Get<Image>();
    ASSERT_NE(image, nullptr);
    // The alpha is the byte 0x80, so 128 / 255, about 0.502 and not exactly one half.
    EXPECT_EQ(image->color, Color(1, 0, 0, 128 / 255.0f));
    ASSERT_NE(image->sprite, nullptr);
    EXPECT_EQ(image->sprite->path, "ui/bg");
    EXPECT_EQ(panel->Get<Probe>()->number, 7);
    EXPECT_EQ(panel->Get<Probe>()->word, "seven");

    SceneObject* content = panel->Find("Content");
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->Transform().AnchoredPosition(), Vec2(15, -25));
    EXPECT_EQ(content->Transform().SizeDelta(), Vec2(300, 200));
    ASSERT_NE(panel->Find("Content/Label"), nullptr);
    EXPECT_EQ(panel->Find("Content/Label")->Get<Text>()->text, "Tip");
    EXPECT_EQ(panel->Find("Content/Label")->Get<Text>()->fontSize, 30);
    SceneObject* hidden = panel->Find("Content/Hidden");
    ASSERT_NE(hidden, nullptr);
    // Two separate switches are covered here: the object is inactive, and the probe on it is
    // disabled in its own right.
    EXPECT_FALSE(hidden->ActiveSelf());
    EXPECT_FALSE(hidden->Get<Probe>()->Enabled());

    // The nested instance: its own template's content, the overrides and the additions.
    SceneObject* ok = panel->Find("Ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->Transform().AnchoredPosition(), Vec2(0, -100));
    EXPECT_EQ(ok->Transform().SizeDelta(), Vec2(240, 90));
    ASSERT_NE(ok->Get<Button>(), nullptr);
    // The button's reference was written inside the nested template, so it must lead to the image
    // of this instance.
    EXPECT_EQ(ok->Get<Button>()->targetGraphic.Get(), ok->Get<Image>());
    ASSERT_NE(ok->Get<CanvasGroup>(), nullptr);
    EXPECT_FLOAT_EQ(ok->Get<CanvasGroup>()->alpha, 0.5f);
    // The order counts as well as the number: the nested template's own Label comes first and the
    // added Badge goes after it.
    ASSERT_EQ(ok->ChildCount(), 2u);
    EXPECT_EQ(ok->Child(0)->Name(), "Label");
    EXPECT_EQ(ok->Child(1)->Name(), "Badge");
    EXPECT_EQ(ok->Find("Label")->Get<Text>()->text, "OK");
}

// Makes two copies from one prototype and checks every kind of reference in both. Two are needed
// because a wrong remap could still look right with a single copy, for instance if all copies
// shared one target.
TEST_F(TemplateTest, ReferencesOfEachCopyPointIntoThatCopy) {
    const SceneObject* proto = res().LoadTemplate("Test/Panel");
    ASSERT_NE(proto, nullptr);
    SceneObject* a = res().Instantiate("Test/Panel");
    SceneObject* b = res().Instantiate("Test/Panel");
    ASSERT_TRUE(a && b);

    for (SceneObject* copy : {a, b}) {
        SCOPED_TRACE(copy == a ? "first copy" : "second copy");
        auto* probe = copy->Get<Probe>();
        SceneObject* label = copy->Find("Content/Label");
        EXPECT_EQ(probe->target.Get(), label);
        EXPECT_EQ(probe->label.Get(), label->Get<Text>());
        EXPECT_EQ(probe->self.Get(), copy);
        // Fatal, since the next lines index the list up to 2.
        ASSERT_EQ(probe->list.size(), 3u);
        EXPECT_EQ(probe->list[0].Get(), copy->Find("Content"));
        EXPECT_EQ(probe->list[1].Get(), copy->Find("Ok/Label"));
        EXPECT_EQ(probe->list[2].Get(), nullptr);
        EXPECT_EQ(probe->okProbe.Get(), copy->Find("Ok")->Get<Probe>());
        // The nested template's own reference, resolved in its prototype, follows into this copy too.
        EXPECT_EQ(copy->Find("Ok")->Get<Probe>()->target.Get(), copy->Find("Ok/Label"));
    }
    // Separates the three trees: the targets of the copies differ from each other and from the
    // prototype's, and the prototype still points into itself after two clones, so cloning has not
    // changed its source.
    EXPECT_NE(a->Get<Probe>()->target.Get(), b->Get<Probe>()->target.Get());
    EXPECT_NE(a->Get<Probe>()->target.Get(), proto->Get<Probe>()->target.Get());
    EXPECT_EQ(proto->Get<Probe>()->target.Get(), proto->Find("Content/Label"));
}

// Follows the wake counter through loading, instantiating under an inactive parent, activating
// that parent and instantiating at the top of the scene.
TEST_F(TemplateTest, PrototypeNeverWakesAndCopiesWakeUnderAnActiveParent) {
    ASSERT_NE(res().LoadTemplate("Test/Panel"), nullptr);
    EXPECT_EQ(Probe::wakes, 0);
    // Both spellings must return the same pointer. The backslash and the ".json" ending are
    // therefore normalised away before the lookup, and the second load reuses the first prototype.
    EXPECT_EQ(res().LoadTemplate("Test/Panel"), res().LoadTemplate("Test\\Panel.json"));

    SceneObject* closed = scene().CreateObject("Closed");
    // Done before Instantiate, so the copy joins an inactive hierarchy and waking is put off until
    // the parent is switched on.
    closed->SetActive(false);
    SceneObject* copy = res().Instantiate("Test/Panel", closed);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Probe::wakes, 0);
    closed->SetActive(true);
    // The root's probe and the nested button's; the one on the inactive "Hidden" object waits.
    EXPECT_EQ(Probe::wakes, 2);

    SceneObject* top = res().Instantiate("Test/Panel");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->Parent(), nullptr);
    EXPECT_EQ(scene().Find("TipsPanel"), top);
    // The counter is not reset in between: 2 from the first copy plus 2 from this one, which wakes
    // at once because it has no inactive parent.
    EXPECT_EQ(Probe::wakes, 4);
}

// Here the template's root object is itself a nested instance. It must take its own name and size
// from the outer template, yet keep the button, the probe and the inner reference that came with
// the other one.
TEST_F(TemplateTest, RootCanItselfBeAnInstanceOfAnotherTemplate) {
    SceneObject* alias = res().Instantiate("Test/Alias");
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->Name(), "AliasButton");
    EXPECT_EQ(alias->Transform().SizeDelta(), Vec2(10, 20));
    EXPECT_NE(alias->Get<Button>(), nullptr);
    EXPECT_EQ(alias->Get<Probe>()->target.Get(), alias->Find("Label"));
}

struct BadCase {
    const char* path;
    // Searched for as a part of the log entry, so it may be shorter than the full text.
    const char* message;
};

// Inherits the fixture as well as the parameter interface, so SetUp runs for each case with its
// own Runtime and a zeroed wake counter.
class TemplateErrorTest : public TemplateTest, public ::testing::WithParamInterface<BadCase> {};

// For each broken template, checks that nothing is returned, that the error names the place, and
// that the scene holds as many roots and detached objects as before.
TEST_P(TemplateErrorTest, LogsWhereAndLeavesNothingBehind) {
    LogCapture log;
    std::size_t roots = scene().Roots().size();
    // Counted before the attempt, because half-built prototypes would be left under this holder
    // and not among the roots.
    std::size_t detached = scene().DetachedHolder().ChildCount();

    EXPECT_EQ(res().Instantiate(GetParam().path), nullptr);
    EXPECT_TRUE(log.Contains(GetParam().message, LogType::Error)) << "expected: " << GetParam().message;
    EXPECT_EQ(scene().Roots().size(), roots);
    EXPECT_EQ(scene().DetachedHolder().ChildCount(), detached);
    EXPECT_EQ(Probe::wakes, 0);
    // A failure is not remembered as a result: the next attempt fails (and reports) again.
    log.Clear();
    // Goes to the loader directly this time. With the log just cleared, the message can only come
    // from the second attempt.
    EXPECT_EQ(res().LoadTemplate(GetParam().path), nullptr);
    EXPECT_TRUE(log.Contains(GetParam().message, LogType::Error));
    // Runs a frame after both failures, so that leftovers of the broken build would get the chance
    // to cause trouble in normal processing.
    rt.Frame(0.016f);
}

// Messages start with the template and then the path to the bad value, with indexes from zero:
// "children[1]/components[0]" is the first component of the second child. A cycle is reported as
// the whole chain of templates instead. When a nested template fails, the outer one names the
// child that asked for it. Paths with ".." or a leading slash are refused, both from the caller
// and from inside a template.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateErrorTest,
    ::testing::Values(
        BadCase{"Bad/UnknownType",
                "Bad/UnknownType: children[1]/components[0]: unknown component type 'Foo'"},
        BadCase{"Bad/MissingRef", "Bad/MissingRef: components[0]/target: reference 'Content/Nope' not found"},
        BadCase{"Bad/WrongComponent",
                "Bad/WrongComponent: components[0]/label: 'Icon' has no component of type engine::Text"},
        BadCase{"Bad/NamedWrongComponent",
                "Bad/NamedWrongComponent: components[0]/label: component 'engine::Image' of 'Icon' is not a "
                "engine::Text"},
        BadCase{"Bad/MalformedColor",
                "Bad/MalformedColor: children[0]/components[0]/color: expected [r, g, b, a]"},
        BadCase{"Bad/MalformedRect", "Bad/MalformedRect: rect/anchorMin: expected [x, y]"},
        BadCase{"Bad/NotJson", "Bad/NotJson: not valid JSON"},
        BadCase{"Bad/Absent", "Bad/Absent: template file not found"},
        BadCase{"Bad/CycleA", "nested template cycle: Bad/CycleA -> Bad/CycleB -> Bad/CycleA"},
        BadCase{"Bad/NestedBroken",
                "Bad/NestedBroken: children[0]: nested template 'Bad/UnknownType' could not be loaded"},
        BadCase{"Bad/NestedMissing",
                "Bad/NestedMissing: children[0]: nested template 'Bad/DoesNotExist' could not be loaded"},
        BadCase{"Bad/NestedEscape",
                "Bad/NestedEscape: children[0]/template: refused template path '../../secret'"},
        BadCase{"Test/Throws", "Test/Throws: components[0]: loading test::Probe failed: boom"},
        BadCase{"../data/templates/Test/Panel", "refused template path '../data/templates/Test/Panel'"},
        BadCase{"/templates/Test/Panel", "refused template path"}));

// One broken inner template has to yield two errors. The parameterised case looks for the outer
// one; this test looks for the inner one, which names the actual cause.
TEST_F(TemplateTest, NestedFailureAlsoReportsTheInnerProblem) {
    LogCapture log;
    EXPECT_EQ(res().Instantiate("Bad/NestedBroken"), nullptr);
    EXPECT_TRUE(log.Contains("Bad/UnknownType: children[1]/components[0]: unknown component type 'Foo'",
                             LogType::Error));
}

// No frame runs between Destroy and Instantiate, so the parent is still at hand but already marked
// as destroyed. The call must refuse it and wake nothing.
TEST_F(TemplateTest, RefusesToInstantiateUnderADestroyedParent) {
    LogCapture log;
    SceneObject* gone = scene().CreateObject("Gone");
    scene().Destroy(gone);
    EXPECT_EQ(res().Instantiate("Test/Button", gone), nullptr);
    EXPECT_TRUE(log.Contains("destroyed", LogType::Error));
    EXPECT_EQ(Probe::wakes, 0);
}

// Loads one template that uses many engine components and compares what their loaders stored. It
// covers enums given by name, references between components, assets and nested values, mostly one
// or two fields per component.
TEST_F(TemplateTest, EngineComponentLoadersReadTheirProperties) {
    LogCapture log;
    SceneObject* w = res().Instantiate("Test/Widgets");
    ASSERT_NE(w, nullptr);
    // Reports each unexpected entry with its text instead of comparing a count, so the output
    // names the property whose loader complained.
    for (auto& e : log.Entries())
        if (e.type != LogType::Info) ADD_FAILURE() << "unexpected log: " << e.message;
    // Looks up an object under the widget root and prints the path if it is missing. It uses
    // EXPECT because a fatal ASSERT needs a function returning void, and this lambda returns the
    // object.
    auto at = [&](const char* path) {
        SceneObject* o = w->Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    };

    auto* canvas = w->Get<Canvas>();
    EXPECT_EQ(canvas->renderMode, RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(canvas->worldCamera.Get(), at("Cam")->Get<Camera>());
    EXPECT_EQ(canvas->sortingOrder, 12);
    EXPECT_EQ(canvas->referenceResolution, Vec2(640, 960));
    EXPECT_FLOAT_EQ(canvas->matchWidthOrHeight, 1);
    EXPECT_FLOAT_EQ(at("Cam")->Get<Camera>()->orthographicSize, 3.5f);
    EXPECT_EQ(at("Cam")->Get<Camera>()->depth, 2);
    EXPECT_FLOAT_EQ(w->Get<CanvasGroup>()->alpha, 0.25f);
    EXPECT_FALSE(w->Get<CanvasGroup>()->interactable);
    EXPECT_TRUE(w->Get<ToggleGroup>()->allowSwitchOff);

    auto* fill = at("Fill")->Get<Image>();
    EXPECT_EQ(fill->type, Image::Type::Filled);
    EXPECT_EQ(fill->fillMethod, Image::FillMethod::Horizontal);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1);
    EXPECT_FALSE(fill->raycastTarget);
    EXPECT_EQ(fill->color, Color(0.5f, 0.25f, 1, 1));

    auto* label = at("Label")->Get<Text>();
    EXPECT_EQ(label->text, "<b>Hi</b>");
    EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter);
    EXPECT_EQ(label->fontStyle, Text::FontStyle::Bold);
    EXPECT_EQ(label->horizontalOverflow, Text::HorizontalWrapMode::Overflow);

    auto* button = at("Btn")->Get<Button>();
    EXPECT_FALSE(button->interactable);
    EXPECT_EQ(button->transition, Selectable::Transition::SpriteSwap);
    EXPECT_EQ(button->colors.pressedColor, Color(0, 1, 0, 1));
    // Compared with a freshly built ColorBlock: setting just one colour of the block must leave
    // the others at their defaults.
    EXPECT_EQ(button->colors.normalColor, Selectable::ColorBlock{}.normalColor);
    ASSERT_NE(button->spriteState.pressedSprite, nullptr);
    EXPECT_EQ(button->spriteState.pressedSprite->path, "ui/check");

    auto* toggle = at("Check")->Get<Toggle>();
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(toggle->group(), w->Get<ToggleGroup>());
    EXPECT_EQ(toggle->graphic.Get(), at("Check/Mark")->Get<Image>());

    auto* slider = at("Slide")->Get<Slider>();
    EXPECT_FLOAT_EQ(slider->minValue, 10);
    EXPECT_FLOAT_EQ(slider->maxValue, 20);
    EXPECT_TRUE(slider->wholeNumbers);
    // 15 lies inside the range 10 to 20 and is whole, so neither clamping nor rounding to whole
    // numbers changes it.
    EXPECT_FLOAT_EQ(slider->value(), 15);
    EXPECT_EQ(slider->direction, Slider::Direction::TopToBottom);
    EXPECT_EQ(slider->fillRect.Get(), at("Fill"));

    auto* bar = at("Bar")->Get<Scrollbar>();
    EXPECT_FLOAT_EQ(bar->size, 0.5f);
    EXPECT_EQ(bar->numberOfSteps, 3);
    // With three steps the possible positions are 0, 0.5 and 1, so 0.5 is a valid stop and stays
    // as it is.
    EXPECT_FLOAT_EQ(bar->value(), 0.5f);

    auto* scroll = at("Scroll")->Get<ScrollRect>();
    EXPECT_EQ(scroll->content.Get(), at("Scroll/List"));
    EXPECT_FALSE(scroll->horizontal);
    EXPECT_EQ(scroll->movementType, ScrollRect::MovementType::Clamped);
    EXPECT_EQ(scroll->verticalScrollbar.Get(), at("Scroll/VBar")->Get<Scrollbar>());
    EXPECT_EQ(at("Scroll/VBar")->Get<Scrollbar>()->direction, Scrollbar::Direction::BottomToTop);

    auto* column = at("Scroll/List")->Get<VerticalLayoutGroup>();
    EXPECT_FLOAT_EQ(column->spacing, 8);
    // Top, left and right are expected to be 4, 2 and 0, all different, so a loader that mixed up
    // the sides would be caught.
    EXPECT_FLOAT_EQ(column->padding.top, 4);
    EXPECT_FLOAT_EQ(column->padding.left, 2);
    EXPECT_FLOAT_EQ(column->padding.right, 0);
    EXPECT_EQ(column->childAlignment, TextAnchor::UpperCenter);
    EXPECT_FALSE(column->childForceExpandHeight);
    EXPECT_EQ(at("Scroll/List")->Get<ContentSizeFitter>()->verticalFit,
              ContentSizeFitter::FitMode::PreferredSize);
    EXPECT_TRUE(at("Row")->Get<HorizontalLayoutGroup>()->reverseArrangement);

    auto* grid = at("Grid")->Get<GridLayoutGroup>();
    EXPECT_EQ(grid->cellSize, Vec2(64, 32));
    EXPECT_EQ(grid->constraint, GridLayoutGroup::Constraint::FixedColumnCount);
    EXPECT_EQ(grid->constraintCount, 4);
    EXPECT_EQ(grid->startCorner, GridLayoutGroup::Corner::LowerRight);
    EXPECT_TRUE(at("Grid")->Get<LayoutElement>()->ignoreLayout);
    EXPECT_FLOAT_EQ(at("Grid")->Get<LayoutElement>()->preferredHeight, 50);

    auto* input = at("Input")->Get<InputField>();
    EXPECT_EQ(input->contentType, InputField::ContentType::IntegerNumber);
    EXPECT_EQ(input->characterLimit, 4);
    EXPECT_EQ(input->text(), "1234");
    EXPECT_EQ(input->textComponent.Get(), at("Input/Shown")->Get<Text>());

    SceneObject* masked = at("Masked");
    EXPECT_FALSE(masked->Get<Mask>()->showMaskGraphic);
    // The extra parentheses are needed because the preprocessor would otherwise split the braced
    // list at its commas into several macro arguments. Four different numbers also reveal a
    // swapped order.
    EXPECT_EQ(masked->Get<RectMask2D>()->padding, (Vec4{1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(masked->Get<MaterialPropertyBag>()->GetFloat("_Progress"), 0.75f);
    EXPECT_EQ(masked->Get<MaterialPropertyBag>()->GetVector("_Rect"), (Vec4{0, 0, 1, 2}));
    EXPECT_NE(masked->Get<SafeArea>(), nullptr);

    SceneObject* fx = at("Fx");
    EXPECT_FLOAT_EQ(fx->Get<ParticleSystem>()->duration, 2);
    EXPECT_FALSE(fx->Get<ParticleSystem>()->loop);
    // No frame has run yet, so neither the particles nor the audio source below may be playing,
    // while the skeleton already reports the animation it was given.
    EXPECT_FALSE(fx->Get<ParticleSystem>()->IsPlaying());
    auto* skeleton = fx->Get<SkeletonAnimation>();
    ASSERT_NE(skeleton->skeletonData, nullptr);
    EXPECT_EQ(skeleton->skeletonData->name, "effect/hecheng");
    EXPECT_EQ(skeleton->currentAnimation(), "idle");
    EXPECT_TRUE(skeleton->loop());
    auto* audio = fx->Get<AudioSource>();
    ASSERT_NE(audio->clip, nullptr);
    EXPECT_EQ(audio->clip->path, "sfx/click");
    EXPECT_TRUE(audio->loop);
    EXPECT_FLOAT_EQ(audio->volume, 1);
    EXPECT_FALSE(audio->isPlaying());
}

// Round trip over the global registry: name to new component, component back to name. This holds
// only while each type has a single name there, since NameOf gives back one name per type; a
// second name for the same type would fail the comparison.
TEST(ComponentRegistryTest, EveryEngineNameCreatesItsTypeAndPrintsBack) {
    const ComponentRegistry& reg = ComponentRegistry::Global();
    // May also contain "test::Probe" if a fixture test ran earlier in the same process, and that
    // name must pass the round trip too.
    std::vector<std::string> names = reg.Names();
    // Without these fixed names an empty registry would let the loop below pass without checking
    // anything.
    for (const char* expected : {"engine::Canvas", "engine::Image", "engine::AudioSource", "engine::Button"})
        EXPECT_TRUE(reg.Has(expected)) << expected;
    for (const std::string& name : names) {
        std::unique_ptr<Component> c = reg.Create(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_TRUE(reg.IsInstance(name, *c)) << name;
        const std::string* printed = reg.NameOf(*c);
        ASSERT_NE(printed, nullptr) << name;
        EXPECT_EQ(*printed, name);
    }
    // A registered base recognises its derived types, but the name printed is the exact type's.
    Button button;
    EXPECT_TRUE(reg.IsInstance("engine::Selectable", button));
    EXPECT_FALSE(reg.IsInstance("engine::Toggle", button));
    EXPECT_EQ(*reg.NameOf(button), "engine::Button");
    // An unknown name gives null and not an exception, which lets the caller report it in its own
    // words.
    EXPECT_EQ(reg.Create("engine::Nope"), nullptr);
}

TEST(ComponentRegistryTest, UnregisteredTypesPrintAsNullAndRenamesFollow) {
    // A local registry, so the clashing names used here do not reach the global one that other
    // tests rely on.
    ComponentRegistry reg;
    Probe probe;
    EXPECT_EQ(reg.NameOf(probe), nullptr);
    reg.Register<Probe>("a::Probe");
    reg.Register<Probe>("b::Probe");
    // The first name registered for a type remains the printed one; the second does not replace
    // it.
    EXPECT_EQ(*reg.NameOf(probe), "a::Probe");
    // Handing the name to another type takes it away from the first one.
    reg.Register<Text>("a::Probe");
    // Null although "b::Probe" was registered for this type too: losing the printed name does not
    // fall back to the other one.
    EXPECT_EQ(reg.NameOf(probe), nullptr);
    EXPECT_EQ(*reg.NameOf(Text{}), "a::Probe");
    EXPECT_TRUE(reg.IsInstance("a::Probe", Text{}));
}

// Reads one property through a reader and reports whether it was accepted.
struct ReadCase {
    // Raw JSON text placed after the key "v", so a string value has to bring its own escaped
    // quotes.
    const char* json;
    // Selects the reader method in the test body; a word with no branch there fails the test.
    const char* kind;
    bool ok;
    // The result flattened to floats. For a refused value this is the default that the test passed
    // in.
    std::vector<float> expect;
};

class PropertyReaderTest : public ::testing::TestWithParam<ReadCase> {};

// Reads a single property "v" with the method named by the case and checks both the returned value
// and whether an error was recorded.
TEST_P(PropertyReaderTest, ReadsOrReportsTheValue) {
    const ReadCase& c = GetParam();
    nlohmann::json props = nlohmann::json::parse(std::string("{\"v\": ") + c.json + "}");
    std::vector<std::string> errors;
    // The first three context members are null because no case here reads an object or component
    // reference; just the error list is used.
    PropertyReader p(props, "T: components[0]", PropertyReader::Context{nullptr, nullptr, nullptr, &errors});
    std::string kind = c.kind;
    std::vector<float> got;
    if (kind == "color") {
        // Nines cannot be mistaken for a parsed colour, so the result shows plainly when the
        // default was returned.
        Color v = p.Color("v", Color{9, 9, 9, 9});
        got = {v.r, v.g, v.b, v.a};
    } else if (kind == "int") {
        got = {static_cast<float>(p.Int("v", -1))};
    } else if (kind == "float") {
        got = {p.Float("v", -1)};
    } else if (kind == "bool") {
        got = {p.Bool("v", false) ? 1.0f : 0.0f};
    } else if (kind == "vec3") {
        Vec3 v = p.Vec3("v", Vec3{9, 9, 9});
        got = {v.x, v.y, v.z};
    } else if (kind == "anchor") {
        // Compared by numeric value: MiddleCenter is 4 and the default LowerRight is 8. A plain
        // number is accepted when it equals a listed value, so 0 passes while 3 is refused and
        // gives 8.
        got = {static_cast<float>(p.Enum("v", TextAnchor::LowerRight,
                                         {{"UpperLeft", TextAnchor::UpperLeft},
                                          {"MiddleCenter", TextAnchor::MiddleCenter},
                                          {"LowerRight", TextAnchor::LowerRight}}))};
    } else if (kind == "floats") {
        got = p.FloatList("v", {-1});
    } else {
        FAIL() << "unknown kind " << kind;
    }
    EXPECT_EQ(errors.empty(), c.ok) << (errors.empty() ? "" : errors[0]);
    if (!errors.empty()) {
        // rfind with start position 0 can match only at the very beginning, so this tests that the
        // message starts with the component's place and the property name.
        EXPECT_EQ(errors[0].rfind("T: components[0]/v: ", 0), 0u) << errors[0];
    }
    // Fatal, because the loop below uses one index for both vectors.
    ASSERT_EQ(got.size(), c.expect.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expect[i], 1e-5f) << c.json;
}

// "#FF8000" gives 255 / 255 = 1, 128 / 255 and 0, with alpha 1 as no fourth pair is given. JSON
// null counts as absent: default, no error. -3.0 is accepted as an int, but 3.5 is not; 4294967296
// is 2^32 and must be refused, not cut down to 0. A vec3 with two numbers keeps the default for z,
// giving 1, 2, 9, while one wrong element or a fourth number rejects the whole value. Lists
// likewise fail as a whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyReaderTest,
    ::testing::Values(
        ReadCase{"\"#FF8000\"", "color", true, {1, 128 / 255.0f, 0, 1}},
        ReadCase{"\"#00000080\"", "color", true, {0, 0, 0, 128 / 255.0f}},
        ReadCase{"[0.1, 0.2, 0.3]", "color", true, {0.1f, 0.2f, 0.3f, 1}},
        ReadCase{"null", "color", true, {9, 9, 9, 9}}, ReadCase{"\"#GG0000\"", "color", false, {9, 9, 9, 9}},
        ReadCase{"\"FF0000\"", "color", false, {9, 9, 9, 9}},
        ReadCase{"\"#FF00\"", "color", false, {9, 9, 9, 9}}, ReadCase{"[1, 0]", "color", false, {9, 9, 9, 9}},
        ReadCase{"3", "int", true, {3}}, ReadCase{"-3.0", "int", true, {-3}},
        ReadCase{"3.5", "int", false, {-1}}, ReadCase{"\"3\"", "int", false, {-1}},
        ReadCase{"1e12", "int", false, {-1}}, ReadCase{"4294967296", "int", false, {-1}},
        ReadCase{"2", "float", true, {2}}, ReadCase{"true", "float", false, {-1}},
        ReadCase{"true", "bool", true, {1}}, ReadCase{"1", "bool", false, {0}},
        ReadCase{"[1, 2]", "vec3", true, {1, 2, 9}}, ReadCase{"[1, 2, 3]", "vec3", true, {1, 2, 3}},
        ReadCase{"[1, 2, 3, 4]", "vec3", false, {9, 9, 9}},
        ReadCase{"[1, \"2\", 3]", "vec3", false, {9, 9, 9}},
        ReadCase{"\"MiddleCenter\"", "anchor", true, {4}}, ReadCase{"0", "anchor", true, {0}},
        ReadCase{"\"Middle\"", "anchor", false, {8}}, ReadCase{"3", "anchor", false, {8}},
        ReadCase{"[1, 2.5]", "floats", true, {1, 2.5f}}, ReadCase{"[1, null]", "floats", false, {-1}}));

// A reference must be an object with a "ref" member. The error count is followed step by step to
// tell a malformed reference, which is reported, from an absent one, which silently gives null.
TEST(PropertyReaderRefTest, ReferencesNeedTheObjectForm) {
    Runtime rt;
    SceneObject* root = rt.GetScene().CreateDetached("Root");
    rt.GetScene().CreateObject("Child", root);
    // In the raw string, "Child\\" is still JSON-escaped, so the reader sees one trailing
    // backslash. That path and "./Child/" must both lead to the same child.
    nlohmann::json props = nlohmann::json::parse(
        R"({"asString": "Child", "noRef": {"path": "Child"}, "dot": {"ref": "./Child/"}, "slashes": {"ref": "Child\\"},
            "badName": {"ref": "Child", "component": 3}})");
    std::vector<std::string> errors;
    PropertyReader p(props, "T: components[0]", {root, nullptr, &ComponentRegistry::Global(), &errors});
    EXPECT_EQ(p.Object("asString"), nullptr);
    EXPECT_EQ(p.Object("noRef"), nullptr);
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(p.Object("dot"), root->Find("Child"));
    EXPECT_EQ(p.Object("slashes"), root->Find("Child"));
    EXPECT_EQ(p.Object("missing"), nullptr);
    // Still two: neither the untidy but valid paths nor the missing property added an error.
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(p.Component<Text>("badName"), nullptr);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[2].find("T: components[0]/badName: \"component\" must be a type name"),
              std::string::npos);
}

} // namespace

namespace {

TEST(TemplateLayerTest, LayersComeFromTheTemplateAreNotInheritedAndSurviveCloning) {
    LogCapture log;
    Runtime rt;
    auto doc = nlohmann::json::parse(R"({ "name": "Grid", "layer": 5, "children": [
        { "name": "Cell", "layer": 6, "children": [ { "name": "Plain" } ] } ] })");
    // The last argument only labels this template; the document itself is passed to Build, so no
    // file is read.
    TemplateLoader loader(rt.GetScene(), rt.GetResources(), rt.GetResources().Registry(), "inline/Grid");
    SceneObject* grid = loader.Build(doc);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Layer(), 5);
    EXPECT_EQ(grid->Find("Cell")->Layer(), 6);
    // Plain gives no layer and gets 0, although its parent is on layer 6.
    EXPECT_EQ(grid->Find("Cell/Plain")->Layer(), 0);
    SceneObject* copy = rt.GetScene().Clone(*grid->Find("Cell"), nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Layer(), 6);
    // The highest layer is 31. The refused call must also leave the old value in place, as the
    // next line checks.
    EXPECT_THROW(copy->SetLayer(32), std::out_of_range);
    EXPECT_EQ(copy->Layer(), 6);
}

// The layers are spliced in as JSON text: too high, negative, fractional, and a string holding an
// otherwise good number. The bad value sits on a child, yet Build must give up the whole template
// and return null.
TEST(TemplateLayerTest, ALayerOutsideTheRangeFailsTheTemplate) {
    for (const char* layer : {"32", "-1", "1.5", "\"6\""}) {
        SCOPED_TRACE(layer);
        LogCapture log;
        Runtime rt;
        auto doc = nlohmann::json::parse(std::string(R"({ "children": [ { "layer": )") + layer + " } ] }");
        TemplateLoader loader(rt.GetScene(), rt.GetResources(), rt.GetResources().Registry(), "inline/Bad");
        EXPECT_EQ(loader.Build(doc), nullptr);
        // The label "inline/Bad" does not contain the word, so a match has to come from the
        // message about the property.
        EXPECT_TRUE(log.Contains("layer", LogType::Error));
    }
}

} // namespace
