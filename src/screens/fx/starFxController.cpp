/*
 * Reveals a list of stars one by one, on a countdown run by Update. Reset puts the sequence back
 * to its beginning and is used both at the start and for the restart key. Other code reaches the
 * latest instance through the static reference, which Wake sets.
 */
#include "screens/fx/starFxController.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/io/PropertyReader.h"
#include "engine/platform/Log.h"
#include "engine/ui/input/EventSystem.h"

#include <string>

engine::Ref<starFxController> starFxController::myStarFxController;

void starFxController::Wake() { myStarFxController = engine::Ref<starFxController>(this); }

void starFxController::Start() { Reset(); }

void starFxController::Reset() {
    for (int i = 0; i < 3; ++i)
        if (engine::SceneObject* s = Star(i)) s->SetActive(false);
    isEnd = false;
    currentEa = 0;
    currentDelay = delay;
}

void starFxController::Update(float dt) {
    if (!isEnd) {
        currentDelay -= dt;
        if (currentDelay <= 0) {
            // With ea 3 and delay 0.5, stars 0, 1 and 2 show at about 0.5, 1.0 and 1.5 s, and this
            // branch ends the sequence at about 2.0 s.
            if (currentEa == ea) {
                isEnd = true;
                currentEa = 0;
                currentDelay = delay;
            } else {
                // Restarts from the full delay, dropping any overshoot, so a long frame shows one
                // star at most.
                currentDelay = delay;
                if (engine::SceneObject* s = Star(currentEa)) s->SetActive(true);
                // Counts even when the list has no such star, so a gap still takes its turn and
                // the sequence can end.
                currentEa += 1;
            }
        }
    }
    // Outside the isEnd check, so that a finished sequence can be restarted too.
    if (GetRuntime().Events().DownArrowKeyDown()) Reset();
}

engine::SceneObject* starFxController::Star(int index) const {
    if (index >= 0 && static_cast<std::size_t>(index) < starFX.size())
        if (engine::SceneObject* s = starFX[static_cast<std::size_t>(index)].Get()) return s;
    engine::Log::Warning("starFxController: no star " + std::to_string(index));
    return nullptr;
}

void starFxController::RemapReferences(const engine::CloneMap& map) { map.Remap(starFX); }

void starFxController::Register(engine::ComponentRegistry& registry) {
    registry.Register<starFxController>("starFxController",
                                        [](starFxController& c, const engine::PropertyReader& p) {
                                            c.starFX.clear();
                                            for (engine::SceneObject* o : p.ObjectList("starFX"))
                                                c.starFX.emplace_back(o);
                                            c.ea = p.Int("ea", c.ea);
                                            c.delay = p.Float("delay", c.delay);
                                        });
}
