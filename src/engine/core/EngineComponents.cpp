/*
 * Teaches a registry to build the engine's component types from template properties. Registration
 * ties a name to a type and, where the type has properties to read, to a loader that copies them
 * from a PropertyReader into the component. Loaders of derived types first run the loader of their
 * base and then read their own properties. Plain fields are read with their current value as the
 * default, so the initial values of the component class serve as the defaults of the template
 * format. Values with a setter go through it, after the properties they are meant to be combined
 * with. Mistakes found here are reported through the reader, and the loader then goes on.
 */
#include "engine/core/EngineComponents.h"

#include "engine/anim/Animation.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/io/PropertyReader.h"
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

#include <nlohmann/json.hpp>

namespace engine {

namespace {

// One table serves both the alignment of a Text and the child alignment of layout groups, so both
// accept the same nine names. The key is a parameter because the two properties are called
// differently.
TextAnchor ReadAnchor(const PropertyReader& p, std::string_view key, TextAnchor def) {
    using A = TextAnchor;
    return p.Enum(key, def,
                  {{"UpperLeft", A::UpperLeft},
                   {"UpperCenter", A::UpperCenter},
                   {"UpperRight", A::UpperRight},
                   {"MiddleLeft", A::MiddleLeft},
                   {"MiddleCenter", A::MiddleCenter},
                   {"MiddleRight", A::MiddleRight},
                   {"LowerLeft", A::LowerLeft},
                   {"LowerCenter", A::LowerCenter},
                   {"LowerRight", A::LowerRight}});
}

// "direction" of a Slider or a Scrollbar (their enumerations have the same names).
template <class D> D ReadDirection(const PropertyReader& p, D def) {
    // The names resolve through D at compile time, so an enumeration lacking one of these four
    // enumerators does not compile. D is deduced from the current direction passed as def.
    return p.Enum("direction", def,
                  {{"LeftToRight", D::LeftToRight},
                   {"RightToLeft", D::RightToLeft},
                   {"BottomToTop", D::BottomToTop},
                   {"TopToBottom", D::TopToBottom}});
}

// Bases shared by several widgets.

void LoadGraphic(Graphic& c, const PropertyReader& p) {
    // First step of the Image and Text loaders, working on the Graphic part of the component.
    c.color = p.Color("color", c.color);
    c.raycastTarget = p.Bool("raycastTarget", c.raycastTarget);
}

// Toggle, Slider, Scrollbar and InputField call this before reading their own properties; Button
// and a bare Selectable need nothing more.
void LoadSelectable(Selectable& c, const PropertyReader& p) {
    using T = Selectable::Transition;
    c.interactable = p.Bool("interactable", c.interactable);
    c.transition = p.Enum("transition", c.transition,
                          {{"None", T::None}, {"ColorTint", T::ColorTint}, {"SpriteSwap", T::SpriteSwap}});
    // Component takes no default, so without the Has check a template that omits the key would
    // overwrite the current reference with whatever the lookup of an absent key gives. The other
    // component and object references in these loaders are guarded for the same reason.
    if (p.Has("targetGraphic")) c.targetGraphic = p.Component<Graphic>("targetGraphic");
    // Each colour has its own default, so a template may give just pressedColor in this object and
    // the other fields are assigned the values they already had.
    PropertyReader colors = p.Nested("colors");
    c.colors.normalColor = colors.Color("normalColor", c.colors.normalColor);
    c.colors.highlightedColor = colors.Color("highlightedColor", c.colors.highlightedColor);
    c.colors.pressedColor = colors.Color("pressedColor", c.colors.pressedColor);
    c.colors.selectedColor = colors.Color("selectedColor", c.colors.selectedColor);
    c.colors.disabledColor = colors.Color("disabledColor", c.colors.disabledColor);
    c.colors.colorMultiplier = colors.Float("colorMultiplier", c.colors.colorMultiplier);
    // Read whatever the transition is, so sprites given along with ColorTint are stored too.
    PropertyReader sprites = p.Nested("spriteState");
    c.spriteState.highlightedSprite = sprites.Sprite("highlightedSprite", c.spriteState.highlightedSprite);
    c.spriteState.pressedSprite = sprites.Sprite("pressedSprite", c.spriteState.pressedSprite);
    c.spriteState.selectedSprite = sprites.Sprite("selectedSprite", c.spriteState.selectedSprite);
    c.spriteState.disabledSprite = sprites.Sprite("disabledSprite", c.spriteState.disabledSprite);
}

void LoadLayoutGroup(LayoutGroup& c, const PropertyReader& p) {
    // Padding is a nested object with one number for each side: {"left": 8} changes the left side
    // and keeps the other three.
    PropertyReader pad = p.Nested("padding");
    c.padding.left = pad.Float("left", c.padding.left);
    c.padding.right = pad.Float("right", c.padding.right);
    c.padding.top = pad.Float("top", c.padding.top);
    c.padding.bottom = pad.Float("bottom", c.padding.bottom);
    c.childAlignment = ReadAnchor(p, "childAlignment", c.childAlignment);
}

// Takes the common base so that one function can be registered for both the horizontal and the
// vertical group.
void LoadLinearLayoutGroup(HorizontalOrVerticalLayoutGroup& c, const PropertyReader& p) {
    LoadLayoutGroup(c, p);
    c.spacing = p.Float("spacing", c.spacing);
    c.childControlWidth = p.Bool("childControlWidth", c.childControlWidth);
    c.childControlHeight = p.Bool("childControlHeight", c.childControlHeight);
    c.childForceExpandWidth = p.Bool("childForceExpandWidth", c.childForceExpandWidth);
    c.childForceExpandHeight = p.Bool("childForceExpandHeight", c.childForceExpandHeight);
    c.reverseArrangement = p.Bool("reverseArrangement", c.reverseArrangement);
}

// Core types.

void LoadCanvas(Canvas& c, const PropertyReader& p) {
    c.renderMode = p.Enum("renderMode", c.renderMode,
                          {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                           {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera}});
    // Read for either render mode, so a camera given together with ScreenSpaceOverlay is still
    // stored.
    if (p.Has("worldCamera")) c.worldCamera = p.Component<Camera>("worldCamera");
    c.sortingOrder = p.Int("sortingOrder", c.sortingOrder);
    c.overrideSorting = p.Bool("overrideSorting", c.overrideSorting);
    c.referenceResolution = p.Vec2("referenceResolution", c.referenceResolution);
    c.referencePixelsPerUnit = p.Float("referencePixelsPerUnit", c.referencePixelsPerUnit);
    c.matchWidthOrHeight = p.Float("matchWidthOrHeight", c.matchWidthOrHeight);
    c.planeDistance = p.Float("planeDistance", c.planeDistance);
}

void LoadCamera(Camera& c, const PropertyReader& p) {
    c.orthographicSize = p.Float("orthographicSize", c.orthographicSize);
    c.depth = p.Int("depth", c.depth);
}

void LoadCanvasGroup(CanvasGroup& c, const PropertyReader& p) {
    c.alpha = p.Float("alpha", c.alpha);
    c.interactable = p.Bool("interactable", c.interactable);
    c.blocksRaycasts = p.Bool("blocksRaycasts", c.blocksRaycasts);
    c.ignoreParentGroups = p.Bool("ignoreParentGroups", c.ignoreParentGroups);
}

void LoadAudioSource(AudioSource& c, const PropertyReader& p) {
    c.clip = p.Clip("clip", c.clip);
    c.mute = p.Bool("mute", c.mute);
    c.loop = p.Bool("loop", c.loop);
    c.playOnAwake = p.Bool("playOnAwake", c.playOnAwake);
    // The default comes from the field but the result is written with SetVolume, so a template
    // value takes the same path as one set from code.
    c.SetVolume(p.Float("volume", c.volume));
}

// Widgets.

void LoadImage(Image& c, const PropertyReader& p) {
    using T = Image::Type;
    using F = Image::FillMethod;
    LoadGraphic(c, p);
    c.sprite = p.Sprite("sprite", c.sprite);
    c.overrideSprite = p.Sprite("overrideSprite", c.overrideSprite);
    // "type" names the component itself, so the image type goes by "imageType".
    c.type =
        p.Enum("imageType", c.type,
               {{"Simple", T::Simple}, {"Sliced", T::Sliced}, {"Tiled", T::Tiled}, {"Filled", T::Filled}});
    // The fill properties are read for every image type, not just Filled, so they are in place if
    // code changes the type later.
    c.fillMethod = p.Enum("fillMethod", c.fillMethod,
                          {{"Horizontal", F::Horizontal},
                           {"Vertical", F::Vertical},
                           {"Radial90", F::Radial90},
                           {"Radial180", F::Radial180},
                           {"Radial360", F::Radial360}});
    c.fillOrigin = p.Int("fillOrigin", c.fillOrigin);
    c.fillClockwise = p.Bool("fillClockwise", c.fillClockwise);
    c.fillCenter = p.Bool("fillCenter", c.fillCenter);
    c.preserveAspect = p.Bool("preserveAspect", c.preserveAspect);
    c.alphaHitTestMinimumThreshold = p.Float("alphaHitTestMinimumThreshold", c.alphaHitTestMinimumThreshold);
    // The getter supplies the default, so a template without fillAmount sends the current amount
    // back through the setter.
    c.SetFillAmount(p.Float("fillAmount", c.fillAmount()));
}

void LoadText(Text& c, const PropertyReader& p) {
    using S = Text::FontStyle;
    LoadGraphic(c, p);
    c.text = p.String("text", c.text);
    // The font stays a string here: this loader neither looks it up nor reports an unknown one.
    c.font = p.String("font", c.font);
    c.fontSize = p.Int("fontSize", c.fontSize);
    c.fontStyle = p.Enum("fontStyle", c.fontStyle,
                         {{"Normal", S::Normal},
                          {"Bold", S::Bold},
                          {"Italic", S::Italic},
                          {"BoldAndItalic", S::BoldAndItalic}});
    c.lineSpacing = p.Float("lineSpacing", c.lineSpacing);
    c.alignment = ReadAnchor(p, "alignment", c.alignment);
    c.supportRichText = p.Bool("supportRichText", c.supportRichText);
    c.resizeTextForBestFit = p.Bool("resizeTextForBestFit", c.resizeTextForBestFit);
    // The two overflow settings need separate tables: both know Overflow, but the other choice is
    // Wrap for the horizontal one and Truncate for the vertical one.
    c.horizontalOverflow =
        p.Enum("horizontalOverflow", c.horizontalOverflow,
               {{"Wrap", Text::HorizontalWrapMode::Wrap}, {"Overflow", Text::HorizontalWrapMode::Overflow}});
    c.verticalOverflow = p.Enum(
        "verticalOverflow", c.verticalOverflow,
        {{"Truncate", Text::VerticalWrapMode::Truncate}, {"Overflow", Text::VerticalWrapMode::Overflow}});
}

void LoadToggle(Toggle& c, const PropertyReader& p) {
    LoadSelectable(c, p);
    if (p.Has("graphic")) c.graphic = p.Component<Graphic>("graphic");
    // The state is set before the group is joined, so SetGroup receives a toggle whose state
    // already comes from the template. In the other order it would join with the state it had
    // before loading.
    c.SetIsOnWithoutNotify(p.Bool("isOn", c.isOn()));
    if (p.Has("group")) c.SetGroup(p.Component<ToggleGroup>("group"));
}

void LoadSlider(Slider& c, const PropertyReader& p) {
    LoadSelectable(c, p);
    // The two rects are references to objects, not to components, hence Object in place of
    // Component.
    if (p.Has("fillRect")) c.fillRect = p.Object("fillRect");
    if (p.Has("handleRect")) c.handleRect = p.Object("handleRect");
    c.direction = ReadDirection(p, c.direction);
    c.minValue = p.Float("minValue", c.minValue);
    c.maxValue = p.Float("maxValue", c.maxValue);
    c.wholeNumbers = p.Bool("wholeNumbers", c.wholeNumbers);
    // Must stay after the limits and wholeNumbers, so that the setter and the value() default work
    // with the loaded range. With maxValue 10 and value 7 in the template, the setter is called
    // when maxValue is already 10, not while the previous limit still holds.
    c.SetValueWithoutNotify(p.Float("value", c.value()));
}

void LoadScrollbar(Scrollbar& c, const PropertyReader& p) {
    LoadSelectable(c, p);
    if (p.Has("handleRect")) c.handleRect = p.Object("handleRect");
    c.direction = ReadDirection(p, c.direction);
    c.size = p.Float("size", c.size);
    c.numberOfSteps = p.Int("numberOfSteps", c.numberOfSteps);
    // Comes after size and numberOfSteps for the same reason as in the slider: with numberOfSteps
    // 5 in the template, the value is set on a scrollbar that already has 5 steps.
    c.SetValueWithoutNotify(p.Float("value", c.value()));
}

void LoadScrollRect(ScrollRect& c, const PropertyReader& p) {
    using M = ScrollRect::MovementType;
    // The content, the viewport and the two scrollbars are guarded one by one, so a template may
    // give any subset of them.
    if (p.Has("content")) c.content = p.Object("content");
    if (p.Has("viewport")) c.viewport = p.Object("viewport");
    c.horizontal = p.Bool("horizontal", c.horizontal);
    c.vertical = p.Bool("vertical", c.vertical);
    c.movementType =
        p.Enum("movementType", c.movementType,
               {{"Unrestricted", M::Unrestricted}, {"Elastic", M::Elastic}, {"Clamped", M::Clamped}});
    c.elasticity = p.Float("elasticity", c.elasticity);
    c.inertia = p.Bool("inertia", c.inertia);
    c.decelerationRate = p.Float("decelerationRate", c.decelerationRate);
    if (p.Has("horizontalScrollbar")) c.horizontalScrollbar = p.Component<Scrollbar>("horizontalScrollbar");
    if (p.Has("verticalScrollbar")) c.verticalScrollbar = p.Component<Scrollbar>("verticalScrollbar");
}

void LoadInputField(InputField& c, const PropertyReader& p) {
    using C = InputField::ContentType;
    using L = InputField::LineType;
    LoadSelectable(c, p);
    c.characterLimit = p.Int("characterLimit", c.characterLimit);
    c.contentType = p.Enum("contentType", c.contentType,
                           {{"Standard", C::Standard},
                            {"Autocorrected", C::Autocorrected},
                            {"IntegerNumber", C::IntegerNumber},
                            {"DecimalNumber", C::DecimalNumber},
                            {"Alphanumeric", C::Alphanumeric},
                            {"Name", C::Name},
                            {"EmailAddress", C::EmailAddress},
                            {"Password", C::Password},
                            {"Pin", C::Pin},
                            {"Custom", C::Custom}});
    c.lineType = p.Enum("lineType", c.lineType,
                        {{"SingleLine", L::SingleLine},
                         {"MultiLineSubmit", L::MultiLineSubmit},
                         {"MultiLineNewline", L::MultiLineNewline}});
    c.readOnly = p.Bool("readOnly", c.readOnly);
    // The current character is wrapped in a string of length one to serve as the default, so a
    // template without the key passes the check below and changes nothing.
    std::string asterisk = p.String("asteriskChar", std::string(1, c.asteriskChar));
    // size() counts bytes, so an empty string is reported and so is a single character that takes
    // several bytes in UTF-8, such as a bullet with its three. In these cases the previous
    // character stays.
    if (asterisk.size() == 1)
        c.asteriskChar = asterisk[0];
    else
        p.Error("asteriskChar", "expected a single character");
    if (p.Has("placeholder")) c.placeholder = p.Component<Graphic>("placeholder");
    if (p.Has("textComponent")) c.textComponent = p.Component<Text>("textComponent");
    // Set last, so the setter runs with the character limit, content type, line type and text
    // component already loaded. Without the key the setter is not called at all, and the field
    // keeps the text it has.
    if (p.Has("text")) c.SetTextWithoutNotify(p.String("text"));
}

void LoadGridLayoutGroup(GridLayoutGroup& c, const PropertyReader& p) {
    using G = GridLayoutGroup;
    LoadLayoutGroup(c, p);
    c.cellSize = p.Vec2("cellSize", c.cellSize);
    // A pair here, one value for each axis, whereas the horizontal and vertical groups read a
    // single number under the same key.
    c.spacing = p.Vec2("spacing", c.spacing);
    c.startCorner = p.Enum("startCorner", c.startCorner,
                           {{"UpperLeft", G::Corner::UpperLeft},
                            {"UpperRight", G::Corner::UpperRight},
                            {"LowerLeft", G::Corner::LowerLeft},
                            {"LowerRight", G::Corner::LowerRight}});
    c.startAxis = p.Enum("startAxis", c.startAxis,
                         {{"Horizontal", G::Axis::Horizontal}, {"Vertical", G::Axis::Vertical}});
    c.constraint = p.Enum("constraint", c.constraint,
                          {{"Flexible", G::Constraint::Flexible},
                           {"FixedColumnCount", G::Constraint::FixedColumnCount},
                           {"FixedRowCount", G::Constraint::FixedRowCount}});
    // Read even when the constraint is Flexible, so the count does not depend on which constraint
    // the template names.
    c.constraintCount = p.Int("constraintCount", c.constraintCount);
}

void LoadLayoutElement(LayoutElement& c, const PropertyReader& p) {
    c.ignoreLayout = p.Bool("ignoreLayout", c.ignoreLayout);
    // The six sizes are stored as given; this loader does not compare minimum, preferred and
    // flexible values with each other.
    c.minWidth = p.Float("minWidth", c.minWidth);
    c.minHeight = p.Float("minHeight", c.minHeight);
    c.preferredWidth = p.Float("preferredWidth", c.preferredWidth);
    c.preferredHeight = p.Float("preferredHeight", c.preferredHeight);
    c.flexibleWidth = p.Float("flexibleWidth", c.flexibleWidth);
    c.flexibleHeight = p.Float("flexibleHeight", c.flexibleHeight);
}

void LoadContentSizeFitter(ContentSizeFitter& c, const PropertyReader& p) {
    using F = ContentSizeFitter::FitMode;
    // One table for both axes. An initializer_list does not own its elements, but the array behind
    // this local one lives until the function returns, which covers both reads below.
    std::initializer_list<std::pair<std::string_view, F>> modes = {
        {"Unconstrained", F::Unconstrained}, {"MinSize", F::MinSize}, {"PreferredSize", F::PreferredSize}};
    c.horizontalFit = p.Enum("horizontalFit", c.horizontalFit, modes);
    c.verticalFit = p.Enum("verticalFit", c.verticalFit, modes);
}

void LoadMaterialPropertyBag(MaterialPropertyBag& c, const PropertyReader& p) {
    // "floats": {"_Progress": 0.5}, "vectors": {"_Offset": [0, 0, 1, 1]}
    PropertyReader floats = p.Nested("floats");
    // The raw JSON is needed to list the names, which are free to choose, while each value is read
    // through the nested reader like any other property. A missing or non-object "floats" skips
    // the loop. The loop just sets values, so ones already in the bag under other names stay.
    if (const nlohmann::json* list = p.Json("floats"); list && list->is_object())
        for (auto& [name, value] : list->items()) c.SetFloat(name, floats.Float(name, 0));
    PropertyReader vectors = p.Nested("vectors");
    // Works like the floats above, with a default-constructed vector as the fallback for each
    // entry.
    if (const nlohmann::json* list = p.Json("vectors"); list && list->is_object())
        for (auto& [name, value] : list->items()) c.SetVector(name, vectors.Vec4(name, {}));
}

void LoadParticleSystem(ParticleSystem& c, const PropertyReader& p) {
    c.duration = p.Float("duration", c.duration);
    c.loop = p.Bool("loop", c.loop);
    c.playOnAwake = p.Bool("playOnAwake", c.playOnAwake);
    c.sortingOrder = p.Int("sortingOrder", c.sortingOrder);
    c.emissionRate = p.Float("emissionRate", c.emissionRate);
    c.startLifetime = p.Float("startLifetime", c.startLifetime);
    c.maxParticles = p.Int("maxParticles", c.maxParticles);
}

// When a template has both keys, "skeletonData" is used and "skeleton" is not read.
void LoadSkeletonAnimation(SkeletonAnimation& c, const PropertyReader& p) {
    // "skeleton" (or "skeletonData"): the skeleton's resource path in skeletons.json.
    c.skeletonData = p.Skeleton(p.Has("skeletonData") ? "skeletonData" : "skeleton", c.skeletonData);
    c.timeScale = p.Float("timeScale", c.timeScale);
    c.initialAnimation = p.String("initialAnimation", c.initialAnimation);
    c.initialLoop = p.Bool("initialLoop", c.initialLoop);
    // The name can be checked only when a skeleton is set; without one it is stored unchecked. A
    // name that fails the check is reported but not cleared.
    if (!c.initialAnimation.empty() && c.skeletonData && !c.skeletonData->HasAnimation(c.initialAnimation))
        p.Error("initialAnimation",
                "skeleton '" + c.skeletonData->name + "' has no animation '" + c.initialAnimation + "'");
}

// Reads the clips and, inside each, its events, then checks the default clip. Entries that are not
// objects are skipped, while entries with bad values are reported and still stored.
void LoadAnimation(Animation& c, const PropertyReader& p) {
    // "clips": [{"name": "Show", "length": 1.2, "loop": false,
    //            "events": [{"time": 1.2, "function": "EndAnimation"}]}]
    c.playAutomatically = p.Bool("playAutomatically", c.playAutomatically);
    // This is the name of a clip, not a clip object; it is matched against the list at the end of
    // the function.
    c.clip = p.String("clip", c.clip);
    if (const nlohmann::json* list = p.Json("clips")) {
        if (!list->is_array()) {
            p.Error("clips", "expected a list of clips");
        } else {
            // The template's list replaces the existing clips instead of adding to them. This
            // happens only once the value is known to be an array, so a wrong type leaves the old
            // clips in place, and an empty array removes them.
            c.clips.clear();
            for (std::size_t i = 0; i < list->size(); ++i) {
                // Builds the path for messages about this clip. The second clip gets the parent's
                // location followed by "/clips[1]", and its first event adds "/events[0]" to that.
                std::string where = p.Location() + "/clips[" + std::to_string(i) + "]";
                if (!(*list)[i].is_object()) {
                    p.Error("clips", "clip " + std::to_string(i) + " is not an object");
                    // The index still advances past a skipped entry, so the numbers in later
                    // messages match positions in the template, not in c.clips.
                    continue;
                }
                // Shares the parent's context and differs only in the JSON it reads and the
                // location it carries.
                PropertyReader cp((*list)[i], where, p.GetContext());
                AnimationClip clip;
                clip.name = cp.String("name");
                // Without a length the clip is 0 long, and then an event at any time other than 0
                // is reported below.
                clip.length = cp.Float("length", 0);
                clip.loop = cp.Bool("loop", false);
                if (clip.name.empty()) cp.Error("name", "a clip needs a name");
                // Must run before the clip is pushed, or it would find itself. As the list was
                // cleared above, the lookup sees just the earlier clips of this template: with
                // Show, Hide, Show, the third is reported.
                if (c.GetClip(clip.name)) cp.Error("name", "clip '" + clip.name + "' is listed twice");
                // The negative length is kept, so each event of such a clip is reported as well:
                // no time can be at least 0 and at most a negative length.
                if (clip.length < 0) cp.Error("length", "must not be negative");
                if (const nlohmann::json* events = cp.Json("events")) {
                    if (!events->is_array()) {
                        cp.Error("events", "expected a list of events");
                    } else {
                        for (std::size_t j = 0; j < events->size(); ++j) {
                            if (!(*events)[j].is_object()) {
                                cp.Error("events", "event " + std::to_string(j) + " is not an object");
                                // Only this event is dropped; the clip and its other events are
                                // still read.
                                continue;
                            }
                            PropertyReader ep((*events)[j], where + "/events[" + std::to_string(j) + "]",
                                              p.GetContext());
                            AnimationEvent e;
                            e.time = ep.Float("time", 0);
                            e.function = ep.String("function");
                            if (e.function.empty()) ep.Error("function", "an event needs a function name");
                            // Both ends are allowed, so in a clip of length 1.2 an event at 1.2
                            // passes and one at 1.3 is reported. The length must be read before
                            // the events for this to work. std::to_string prints six decimals, so
                            // the message ends in (0..1.200000).
                            if (e.time < 0 || e.time > clip.length)
                                ep.Error("time", "outside the clip (0.." + std::to_string(clip.length) + ")");
                            // Events keep the order of the template; they are not sorted by time
                            // here.
                            clip.events.push_back(std::move(e));
                        }
                    }
                }
                // The clip is moved from, so this has to be the last use of it in the loop.
                c.clips.push_back(std::move(clip));
            }
        }
    }
    // Runs after the list is rebuilt, so the name may refer to a clip from the same template.
    // Without a "clips" key it is checked against the clips the component already has. An empty
    // name means no default clip and is accepted.
    if (!c.clip.empty() && !c.GetClip(c.clip)) p.Error("clip", "no clip named '" + c.clip + "'");
}
} // namespace

// The strings are the names templates use, so renaming one breaks templates that mention it.
// Everything goes into r, never through ComponentRegistry::Global(), whose first use runs this
// function. Calling it again on the same registry replaces the entries with equal ones.
void RegisterEngineComponents(ComponentRegistry& r) {
    r.Register<Canvas>("engine::Canvas", LoadCanvas);
    r.Register<Camera>("engine::Camera", LoadCamera);
    r.Register<CanvasGroup>("engine::CanvasGroup", LoadCanvasGroup);
    r.Register<AudioSource>("engine::AudioSource", LoadAudioSource);

    r.Register<Image>("engine::Image", LoadImage);
    r.Register<Text>("engine::Text", LoadText);
    // Registered by itself as well as being a base: IsInstance with this name is also true for the
    // buttons, toggles, sliders, scrollbars and input fields below, since it tests with
    // dynamic_cast.
    r.Register<Selectable>("engine::Selectable", LoadSelectable);
    r.Register<Button>("engine::Button", [](Button& c, const PropertyReader& p) { LoadSelectable(c, p); });
    r.Register<Toggle>("engine::Toggle", LoadToggle);
    // The group does not list its members; each toggle names its group through its own "group"
    // property.
    r.Register<ToggleGroup>("engine::ToggleGroup", [](ToggleGroup& c, const PropertyReader& p) {
        c.allowSwitchOff = p.Bool("allowSwitchOff", c.allowSwitchOff);
    });
    r.Register<Slider>("engine::Slider", LoadSlider);
    r.Register<Scrollbar>("engine::Scrollbar", LoadScrollbar);
    r.Register<ScrollRect>("engine::ScrollRect", LoadScrollRect);
    r.Register<InputField>("engine::InputField", LoadInputField);

    // Both names share one loader, but each creates its own type, which is what separates the two
    // layouts.
    r.Register<HorizontalLayoutGroup>("engine::HorizontalLayoutGroup", LoadLinearLayoutGroup);
    r.Register<VerticalLayoutGroup>("engine::VerticalLayoutGroup", LoadLinearLayoutGroup);
    r.Register<GridLayoutGroup>("engine::GridLayoutGroup", LoadGridLayoutGroup);
    r.Register<LayoutElement>("engine::LayoutElement", LoadLayoutElement);
    r.Register<ContentSizeFitter>("engine::ContentSizeFitter", LoadContentSizeFitter);

    r.Register<Mask>("engine::Mask", [](Mask& c, const PropertyReader& p) {
        c.showMaskGraphic = p.Bool("showMaskGraphic", c.showMaskGraphic);
    });
    // Padding is one four-part vector here, not the nested object with named sides that layout
    // groups use.
    r.Register<RectMask2D>("engine::RectMask2D", [](RectMask2D& c, const PropertyReader& p) {
        c.padding = p.Vec4("padding", c.padding);
        c.softness = p.Vec2("softness", c.softness);
    });
    // Has no loader, so the component can be created by name but properties given for it in a
    // template are not read by the registry.
    r.Register<SafeArea>("engine::SafeArea");
    r.Register<MaterialPropertyBag>("engine::MaterialPropertyBag", LoadMaterialPropertyBag);
    r.Register<ParticleSystem>("engine::ParticleSystem", LoadParticleSystem);
    r.Register<SkeletonAnimation>("engine::SkeletonAnimation", LoadSkeletonAnimation);
    r.Register<Animation>("engine::Animation", LoadAnimation);
}

} // namespace engine
