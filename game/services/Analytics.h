#pragma once
// Analytics: the progression events of the game (a level started, completed or failed). Our service
// appends each one as a JSON line {"status", "name", "time"} to analytics.jsonl in the user's data folder
// and keeps the run's events in memory for the state dump.
#include "engine/core/Scene.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

enum class ProgressionStatus : int32_t { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };

// "Start", "Complete", "Fail", "Undefined" (also for values outside the enumeration).
const char* ProgressionStatusName(ProgressionStatus status);

struct ProgressionEvent {
    ProgressionStatus status = ProgressionStatus::Undefined;
    std::string name;
    std::string time; // UTC, ISO 8601
};

// The event as one line of compact JSON (no newline).
std::string ProgressionEventJson(const ProgressionEvent& event);

class AnalyticsService {
  public:
    virtual ~AnalyticsService() = default;
    virtual void Initialize() = 0;
    // Undefined (or an unknown status) and an empty name are refused with a warning.
    virtual void NewProgressionEvent(ProgressionStatus status, std::string_view progressionName) = 0;
    // The events sent during this run, oldest first.
    virtual const std::vector<ProgressionEvent>& Events() const = 0;
};

class FileAnalytics final : public AnalyticsService {
  public:
    static constexpr const char* FILE_NAME = "analytics.jsonl";

    // An empty folder keeps the events in memory only.
    explicit FileAnalytics(std::filesystem::path folder);

    void Initialize() override;
    void NewProgressionEvent(ProgressionStatus status, std::string_view progressionName) override;
    const std::vector<ProgressionEvent>& Events() const override { return events_; }

    int InitializeCount() const { return initializeCount_; }
    std::filesystem::path FilePath() const;
    // The clock that stamps events (tests fix it); by default the system clock in UTC.
    void SetClock(std::function<std::string()> clock) { clock_ = std::move(clock); }

  private:
    void Append(const ProgressionEvent& event);
    std::filesystem::path folder_;
    std::vector<ProgressionEvent> events_;
    std::function<std::string()> clock_;
    int initializeCount_ = 0;
    bool writeWarned_ = false;
};

// A scene as a progression event names it. A value rather than a pointer: it stays valid after the
// scene it names has been unloaded.
struct SceneRef {
    std::string name;
    int buildIndex = -1;
    bool set = false;
    static SceneRef Of(const np::Scene& scene) { return {scene.Name(), scene.BuildIndex(), true}; }
};

// The name for a progression event of a level whose start was recorded in `thisScene`. Before any
// StartLevel of the scene (thisScene not set) the active scene's name is used, and the log says so,
// naming the sender and the status.
std::string ProgressionSceneName(const SceneRef& thisScene, ProgressionStatus status,
                                 std::string_view sender);

} // namespace game
