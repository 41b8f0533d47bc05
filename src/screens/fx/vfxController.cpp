/*
 * Holds four choices (star list, entry in it, star count, background) and rebuilds the effects in
 * the scene from them. Each Changed method stores one choice and calls PlayStarFX, which clears
 * the earlier effects by tag and spawns new copies through Spawn. The tag is the link between
 * replays: Spawn puts it on each copy so that the next PlayStarFX finds it.
 */
#include "screens/fx/vfxController.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/io/PropertyReader.h"
#include "engine/platform/Log.h"
#include "screens/fx/starFxController.h"

#include <string>

// Sets the first choices without playing them; nothing spawns until a Changed method or PlayStarFX
// is called.
void vfxController::Start() {
    currentStarImage = 0;
    currentStarFx = 0;
    currentLevel = 3;
    currentBgFx = 1;
}

void vfxController::ChangedStarImage(int i) {
    currentStarImage = i;
    PlayStarFX();
}

void vfxController::ChangedStarFX(int i) {
    currentStarFx = i;
    PlayStarFX();
}

void vfxController::ChangedLevel(int i) {
    currentLevel = i;
    PlayStarFX();
}

void vfxController::ChangedBgFx(int i) {
    currentBgFx = i;
    PlayStarFX();
}

void vfxController::PlayStarFX() {
    engine::Scene& scene = Owner().GetScene();
    DesStarFxObjs.clear();
    // The search runs before anything is spawned; after it, the new copies would carry the tag and
    // be destroyed as well.
    for (engine::SceneObject* o : scene.FindAllWithTag(kEffectsTag)) DesStarFxObjs.emplace_back(o);
    for (const auto& o : DesStarFxObjs)
        if (o) scene.Destroy(o.Get());
    // The index is used as it stands, not shifted by one: choice 1 takes bgFxTemplates[1], the
    // second entry, and 0 means no background.
    if (currentBgFx != 0) Spawn(bgFxTemplates, currentBgFx, "background effect");
    const std::vector<engine::Ref<engine::SceneObject>>* stars = nullptr;
    switch (currentStarImage) {
    case 0:
        stars = &starFx01Templates;
        break;
    case 1:
        stars = &starFx02Templates;
        break;
    case 2:
        stars = &starFx03Templates;
        break;
    case 3:
        stars = &starFx04Templates;
        break;
    case 4:
        stars = &starFx05Templates;
        break;
    default:
        // The background is already spawned by now, but an unknown star list leaves the star
        // controller's count as it was.
        return;
    }
    Spawn(*stars, currentStarFx, "star effect");
    // Done after the spawn, so a controller that woke during it is the one to get the count. Only
    // the target changes here; its countdown is not reset.
    if (starFxController* c = starFxController::myStarFxController.Get()) c->ea = currentLevel;
}

engine::SceneObject* vfxController::Spawn(const std::vector<engine::Ref<engine::SceneObject>>& list,
                                          int index, const char* what) {
    const engine::SceneObject* original = nullptr;
    // The sign is tested before the cast, which would turn a negative index into a huge one. An
    // entry whose object is gone ends in the same warning as an index out of range.
    if (index >= 0 && static_cast<std::size_t>(index) < list.size())
        original = list[static_cast<std::size_t>(index)].Get();
    if (!original) {
        engine::Log::Warning(std::string("vfxController: no ") + what + " " + std::to_string(index));
        return nullptr;
    }
    engine::SceneObject* copy = Owner().GetScene().Clone(*original, nullptr);
    // Tagged whatever its template says, so that the next replay clears it.
    if (copy) copy->SetTag(kEffectsTag);
    return copy;
}

void vfxController::RemapReferences(const engine::CloneMap& map) {
    for (auto* list : {&starFx01Templates, &starFx02Templates, &starFx03Templates, &starFx04Templates,
                       &starFx05Templates, &bgFxTemplates, &DesStarFxObjs})
        map.Remap(*list);
}

void vfxController::Register(engine::ComponentRegistry& registry) {
    registry.Register<vfxController>("vfxController", [](vfxController& c, const engine::PropertyReader& p) {
        const std::pair<const char*, std::vector<engine::Ref<engine::SceneObject>>*> lists[] = {
            {"starFx01Templates", &c.starFx01Templates}, {"starFx02Templates", &c.starFx02Templates},
            {"starFx03Templates", &c.starFx03Templates}, {"starFx04Templates", &c.starFx04Templates},
            {"starFx05Templates", &c.starFx05Templates}, {"bgFxTemplates", &c.bgFxTemplates},
        };
        for (const auto& [key, list] : lists) {
            list->clear();
            for (engine::SceneObject* o : p.ObjectList(key)) list->emplace_back(o);
        }
    });
}
