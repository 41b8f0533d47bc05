#pragma once
// The main screen's static fields that the game core, the tutorial and the SDK facade read and write.
// They live here so that the core never includes a screen: the main screen (Parlor::MainPanel) derives
// from this base and sets them when it starts.
#include "engine/core/Object.h"

#include <string>

class Effect_BlendCat;
class NoOperation;

namespace Parlor {

class ItemBox;
class catAnimation;

class MainPanelBase {
  public:
    // The merge effect; set when the main screen starts, read by every merge.
    static inline engine::Ref<Effect_BlendCat> blendCatAnim;
    // The walking cat's tile.
    static inline engine::Ref<ItemBox> catItem;
    // The walking cat component.
    static inline engine::Ref<catAnimation> catObj;
    // The idle-hint watcher.
    static inline engine::Ref<NoOperation> noOperat;
    // True while the walking cat is on its way.
    static inline bool clockStartShop = true;
    // The tip for a tap on the walking cat while it is not on its way.
    static inline std::string destinationHind = "请先打卡哦";
    // The last analytics key sent through the SDK facade.
    static inline std::string buriedPoint;

    // Back to the process-start values (tests).
    static void ResetStatics();
};

} // namespace Parlor
