#include "framework/ui/ClickSound.h"

#include <utility>

namespace {

ClickSound::Sink& Installed() {
    static ClickSound::Sink sink;
    return sink;
}

} // namespace

void ClickSound::SetSink(Sink sink) { Installed() = std::move(sink); }

bool ClickSound::HasSink() { return static_cast<bool>(Installed()); }

void ClickSound::Play(const engine::AudioClipPtr& clip) {
    // A copy, so a sink that replaces itself while it runs stays alive for this call.
    Sink sink = Installed();
    if (sink) sink(clip);
}
