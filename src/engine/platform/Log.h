#pragma once
// The engine log: four levels, a global on/off switch, a filter and hooks that see every message that
// passes (message, origin file and line, type). Messages also go to standard error unless that is off.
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

    // Whether a message of this type would reach anyone now: the log is on, the filter lets it pass and
    // the console or a hook receives it. Lets a caller skip building a costly message nobody sees.
    static bool Passes(LogType type);

    // Off: nothing is written and no hook is called.
    static void SetEnabled(bool on);
    static bool Enabled();
    // Messages less severe than the filter are dropped; exceptions always pass.
    static void SetFilter(LogType minimum);
    static LogType Filter();
    // Writing to standard error (on by default).
    static void SetConsole(bool on);

    static int AddHook(Hook hook);
    static void RemoveHook(int id);
    // Back to the defaults: enabled, filter Info, console on, no hooks.
    static void Reset();
};

} // namespace engine
