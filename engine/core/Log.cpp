/*
 * Keeps the log in one state object created on first use. The level functions all go through
 * Write, which stores the line, then echoes it, then hands it to the sink.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace np {

namespace {
struct LogState {
    std::vector<LogEntry> entries;
    bool echo = true;
    std::function<void(const LogEntry&)> sink;
};
LogState& State() {
    static LogState s;
    return s;
}
} // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    // A full list loses its oldest tenth at once, 10000 lines becoming 9000, so the costly shift
    // comes once per 1000 lines.
    if (s.entries.size() >= MAX_KEPT) s.entries.erase(s.entries.begin(), s.entries.begin() + MAX_KEPT / 10);
    s.entries.push_back({level, std::string(message)});
    // A string_view need not end in a null character, so the length is passed as the precision.
    if (s.echo) std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), int(message.size()), message.data());
    // The sink sees a reference into the list, which a later Write or Clear can invalidate.
    if (s.sink) s.sink(s.entries.back());
}

void Log::Info(std::string_view m) {
    Write(LogLevel::Info, m);
}
void Log::Warning(std::string_view m) {
    Write(LogLevel::Warning, m);
}
void Log::Error(std::string_view m) {
    Write(LogLevel::Error, m);
}
const std::vector<LogEntry>& Log::Entries() {
    return State().entries;
}
void Log::Clear() {
    State().entries.clear();
}
void Log::SetEcho(bool echo) {
    State().echo = echo;
}
void Log::SetSink(std::function<void(const LogEntry&)> sink) {
    State().sink = std::move(sink);
}

size_t Log::Count(LogLevel level) {
    size_t n = 0;
    for (const LogEntry& e : State().entries) n += e.level == level;
    return n;
}

bool Log::Contains(std::string_view text) {
    for (const LogEntry& e : State().entries)
        if (e.message.find(text) != std::string::npos) return true;
    return false;
}

} // namespace np
