/*
 * Plays one background track and overlapping effects through audio sources on a single host
 * object. The constructor makes the host and the background source; effect sources are added on
 * demand, remembered in AudioSourceList and reused once silent. Host and sources are held through
 * Ref and looked up at each use, so after the host is destroyed the playback calls do nothing.
 */
#include "framework/SoundMgr.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace {

engine::Runtime& CurrentRuntime() {
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt) throw std::logic_error("SoundMgr: there is no runtime to create the sound host in");
    return *rt;
}

} // namespace

// CurrentRuntime() is evaluated before the other constructor starts, so its exception leaves no
// host object behind.
SoundMgr::SoundMgr() : SoundMgr(CurrentRuntime()) {}

SoundMgr::SoundMgr(engine::Runtime& rt) {
    engine::SceneObject* host = rt.GetScene().CreateObject("SoundMgr");
    host->SetSurvivesSceneLoad(true);
    gameObject.Reset(host);
    engine::AudioSource* bg = AddSource();
    bg->SetVolume(kBackgroundVolume);
    bgSource.Reset(bg);
}

SoundMgr::~SoundMgr() {
    // The host may already be gone, so it is destroyed only if the Ref still finds it.
    if (engine::SceneObject* host = gameObject.Get()) host->GetScene().Destroy(host);
}

engine::AudioSource* SoundMgr::AddSource() {
    engine::SceneObject* host = gameObject.Get();
    if (!host) return nullptr;
    auto* source = host->Add<engine::AudioSource>();
    // Sources play only when told to, not again each time the host is re-enabled.
    source->playOnAwake = false;
    return source;
}

void SoundMgr::PlayBackgroundMusic(engine::AudioClipPtr clip, bool loop) {
    engine::AudioSource* bg = bgSource.Get();
    if (!bg) return;
    bg->clip = std::move(clip);
    bg->Play();
    bg->loop = loop;
}

void SoundMgr::StopBackgroundMusic() {
    if (engine::AudioSource* bg = bgSource.Get()) bg->Stop();
}

void SoundMgr::SetBackgroundMusic(bool open) {
    // Muting leaves the clip and the playback alone, so turning music on again needs no new Play.
    if (engine::AudioSource* bg = bgSource.Get()) bg->mute = !open;
}

void SoundMgr::PlayEffectSound(engine::AudioClipPtr clip, bool loop) {
    if (!clip) {
        engine::Log::Info("没有资源");
        return;
    }
    engine::AudioSource* source = nullptr;
    // Takes the first idle source. With three sources and the second one silent, the second is
    // reused; with all three playing, a fourth is added.
    for (auto& ref : AudioSourceList) {
        engine::AudioSource* s = ref.Get();
        if (s && !s->isPlaying()) {
            source = s;
            break;
        }
    }
    if (!source) {
        source = AddSource();
        if (!source) return; // the host is gone (destroyed with the scene)
        source->mute = effectSound;
        AudioSourceList.emplace_back(source);
    }
    source->mute = effectSound;
    source->clip = std::move(clip);
    source->loop = loop;
    source->Play();
}

void SoundMgr::StopEffectSound(const engine::AudioClipPtr& clip) {
    if (!clip) return;
    for (auto& ref : AudioSourceList) {
        engine::AudioSource* s = ref.Get();
        if (s && s->clip == clip) {
            s->Stop();
            return;
        }
    }
}

void SoundMgr::SetEffectSound(bool open) {
    for (auto& ref : AudioSourceList)
        if (engine::AudioSource* s = ref.Get()) s->mute = !open;
    // Stored inverted: true means muted. PlayEffectSound copies it, so a source created after
    // SetEffectSound(false) starts muted too.
    effectSound = !open;
}

namespace {

// Takes everything by value: the routine runs lazily and may outlive the service.
engine::Routine WaitForMusicEnd(engine::Ref<engine::AudioSource> source, float time,
                                std::function<void()> action) {
    engine::AudioSource* bg = source.Get();
    engine::Log::Info(std::string("SoundMgr: background music playing: ") +
                      (bg && bg->isPlaying() ? "true" : "false"));
    while (source && source->isPlaying()) co_await engine::WaitRealtime{time};
    // Reached also when the source is gone or was not playing at the start. With time 0.5 and
    // music ending at 1.2, the checks at 0, 0.5 and 1.0 wait again and the one at about 1.5 runs
    // the action.
    if (action) action();
}

} // namespace

engine::Routine SoundMgr::AudioCallBack(float time, std::function<void()> action) {
    // Passes a copy of the Ref instead of using this inside the routine, which could otherwise
    // touch a destroyed SoundMgr.
    return WaitForMusicEnd(bgSource, time, std::move(action));
}
