#pragma once
// Base fixture of the tests that run the engine: a runtime on the manual clock with a fresh temporary
// data folder, resources read from the repository's resources/ folder and the engine log captured (and
// kept off the console).
//
// The runtime exists from construction to TearDown, which destroys it and removes the data folder. A
// derived fixture that overrides TearDown lets go of what it holds on the runtime first and then calls
// RuntimeFixture::TearDown().
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace testing_support {

class RuntimeFixture : public ::testing::Test {
  public:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    // The repository's resources/ folder.
    static std::filesystem::path ResourcesRoot();

  protected:
    RuntimeFixture();
    ~RuntimeFixture() override;
    void TearDown() override;

    engine::Runtime& rt() { return *rt_; }
    LogCapture& log() { return log_; }
    const std::filesystem::path& DataPath() const { return dataPath_; }

    // Frames of 1/60 s until `seconds` of game time have passed.
    void Step(double seconds);
    void StepFrames(int n);
    // Frames of 1/60 s until `pred` holds (checked before each frame) or `timeoutSeconds` of game time
    // pass; no real time passes. True when `pred` held.
    bool RunUntil(const std::function<bool()>& pred, double timeoutSeconds);
    // The same for work outside the process (a loopback server answering): each frame is followed by a
    // short real sleep, and the time-out is in real seconds.
    bool RunUntilReal(const std::function<bool()>& pred, double timeoutSeconds = 5);

  private:
    void Release();

    LogCapture log_;
    std::filesystem::path dataPath_;
    std::unique_ptr<engine::Runtime> rt_;
};

} // namespace testing_support
