#pragma once
// The game-facing entry of the SDK; the game's analytics go through its Track operations.
//
// For now both Track operations only log the event; forwarding it to the Java side and remembering the
// last key for the main screen come with the SDK facade.
#include "framework/Singleton.h"

#include <string>

class SDKMananger : public Singleton<SDKMananger> {
  public:
    SDKMananger() = default;

    // The analytics event `key` without parameters.
    void Track(const std::string& key);
    // The analytics event `key` with one parameter named `key` whose value is `count`.
    void Track(const std::string& key, const std::string& count);
};
