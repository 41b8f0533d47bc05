#pragma once
// The engine log: four levels, a global on/off switch, a filter and hooks that see every message that
// passes (message, origin file and line, type). Messages also go to standard error unless that is off.
//
// The filter and the switch can be held: while held, SetFilter / SetEnabled change nothing, so the
// program's command line wins over what the SDK's configuration or the game set later.
#include <functional>
#include <source_location>
#include <string>
#include <string_view>

namespace engine {

enum class LogType { Info = 0, Warning = 1, Error = 2, Exception = 3 };

const char* LogTypeName(LogType t);

class Log {
  public:
    using Hook =
        std::function<void(const std::string& message, const std::string& file, int line, LogType type)>;

    static void Info(std::string_view msg, std::source_location loc = std::source_location::current()) {
        Write(LogType::Info, msg, loc);
    }
    static void Warning(std::string_view msg, std::source_location loc = std::source_location::current()) {
        Write(LogType::Warning, msg, loc);
    }
    static void Error(std::string_view msg, std::source_location loc = std::source_location::current()) {
        Write(LogType::Error, msg, loc);
    }
    static void Exception(std::string_view msg, std::source_location loc = std::source_location::current()) {
        Write(LogType::Exception, msg, loc);
    }
    static void Write(LogType type, std::string_view msg, std::source_location loc);
    // A message the person at the machine must see whatever the switch and the filter (the player has
    // lost data): written to standard error even when the log is off or would filter it out (unless the
    // console is off); the hooks see it only when the log passes it as usual.
    static void Always(LogType type, std::string_view msg,
                       std::source_location loc = std::source_location::current());

    // Whether a message of this type would reach anyone now: the log is on, the filter lets it pass and
    // the console or a hook receives it. Lets a caller skip building a costly message nobody sees.
    static bool Passes(LogType type);

    // Off: nothing is written and no hook is called.
    static void SetEnabled(bool on);
    static bool Enabled();
    // Messages less severe than the filter are dropped; exceptions always pass.
    static void SetFilter(LogType minimum);
    static LogType Filter();
    // Sets the filter or the switch and holds it there until released; a second hold replaces the first.
    static void HoldFilter(LogType minimum);
    static void ReleaseFilter();
    static void HoldEnabled(bool on);
    static void ReleaseEnabled();
    // Writing to standard error (on by default).
    static void SetConsole(bool on);

    static int AddHook(Hook hook);
    static void RemoveHook(int id);
    // Back to the defaults: enabled, filter Info, console on, nothing held, no hooks.
    static void Reset();
};

} // namespace engine
