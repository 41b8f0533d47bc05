#pragma once
// An audio clip as the resource manifest describes it: its resource path and its length in seconds.
#include <memory>
#include <string>

namespace engine {

struct AudioClip {
    std::string path; // resource path, e.g. "music/BGM"
    std::string name; // last part of the path
    float length = 0; // seconds
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

} // namespace engine
