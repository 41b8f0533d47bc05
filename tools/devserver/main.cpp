// lanterncat-devserver: the local reward server as a program of its own (see ProgramOptions.h).
// Exit status: 0 after SIGINT / SIGTERM or --help, 1 when it cannot start, 2 for bad options.
#include "devserver/BuiltinEndpoints.h"
#include "devserver/ProgramOptions.h"
#include "devserver/Server.h"
#include "devserver/SettingsFile.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = devserver::ProgramOptions::Parse(args, error);
    if (!options) {
        std::cerr << "lanterncat-devserver: " << error << "\n"
                  << "Try 'lanterncat-devserver --help'.\n";
        return 2;
    }
    if (options->help) {
        std::cout << devserver::ProgramOptions::Usage() << std::flush;
        return 0;
    }

    // Block the stop signals before any thread starts, so every thread inherits the mask and the signals
    // wait here for sigwait.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    devserver::Server server;
    devserver::RegisterBuiltinEndpoints(server);
    if (!options->settingsFile.empty() &&
        !devserver::SettingsFile::Apply(options->settingsFile, server, error)) {
        std::cerr << "lanterncat-devserver: " << error << "\n";
        return 2;
    }
    if (!server.Start(options->port, options->stateFile)) {
        std::cerr << "lanterncat-devserver: " << server.LastError() << "\n";
        return 1;
    }
    std::cout << "listening on 127.0.0.1:" << server.Port() << std::endl;

    int signal = 0;
    while (sigwait(&stopSignals, &signal) != 0) {
    }
    server.Stop();
    std::cerr << "lanterncat-devserver: stopped (" << (signal == SIGINT ? "SIGINT" : "SIGTERM") << ")\n";
    return 0;
}
