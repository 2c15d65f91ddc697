#pragma once
// The engine log: info, warning and error lines. Every line is kept (up to a bound) so that a test or
// the headless state dump can read what was logged; echoing to stderr can be turned off.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace np {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string message;
};

const char* LogLevelName(LogLevel level);

class Log {
  public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // The lines kept so far, oldest first. At most MAX_KEPT are kept; older lines are dropped.
    static const std::vector<LogEntry>& Entries();
    static void Clear();
    static size_t Count(LogLevel level);
    static bool Contains(std::string_view text);

    static void SetEcho(bool echoToStderr);
    // An extra listener for every line (the desktop console, a test); pass nothing to remove it.
    static void SetSink(std::function<void(const LogEntry&)> sink);

    static constexpr size_t MAX_KEPT = 10000;
};

} // namespace np
