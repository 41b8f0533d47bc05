#pragma once
// The host program: applies the options, boots the runtime with the start scene and runs it in one of
// three ways: plain (until --seconds or a stop request), a script (--script) or the console (--console).
#include "host/HostOptions.h"

#include <atomic>
#include <ostream>
#include <string>

namespace host {

enum ExitCode : int {
    kExitOk = 0,
    kExitStepFailed = 1,
    kExitUsage = 2, // bad options, unreadable script, unusable folders
};

class Host {
  public:
    // `stop` (may be null) ends the run cleanly when it turns true (the signal handlers set it).
    Host(HostOptions options, std::ostream& out, std::ostream& err, const std::atomic<bool>* stop = nullptr);

    int Run();
    // Base address of the reward server in use (the local one's loopback address unless --server).
    const std::string& ServerBaseUrl() const { return serverBaseUrl_; }

  private:
    HostOptions options_;
    std::ostream* out_;
    std::ostream* err_;
    const std::atomic<bool>* stop_;
    std::string serverBaseUrl_;
};

// The whole program: parses argv, installs the SIGINT / SIGTERM handlers and runs a Host.
int RunMain(int argc, char** argv);

} // namespace host
