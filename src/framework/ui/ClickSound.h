#pragma once
// Where the framework's buttons send their click sound. The framework cannot reach the game's sound
// service, so the game installs a sink at start (typically forwarding to its effect player) and removes
// it (SetSink({})) when it goes away. Without a sink nothing plays and nothing is reported.
#include "engine/audio/AudioClip.h"

#include <functional>

class ClickSound {
  public:
    using Sink = std::function<void(engine::AudioClipPtr clip)>;

    // Replaces the sink; an empty function removes it.
    static void SetSink(Sink sink);
    static bool HasSink();
    // Hands `clip` (which may be null when the resource is missing) to the sink, if one is installed.
    static void Play(const engine::AudioClipPtr& clip);
};
