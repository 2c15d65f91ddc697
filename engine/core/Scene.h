#pragma once
// Scenes and the build list. A scene is a name, a build index and the objects it holds. The build list
// says, by build index, how each scene is built (from a file, or by code in tests); index 0 is the
// start-up scene. Objects kept across loads live in a scene of their own that is never unloaded.
#include <functional>
#include <string>
#include <vector>

namespace np {

class Runtime;

class Scene {
  public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    const std::string& Name() const { return name_; }
    int BuildIndex() const { return buildIndex_; }
    // Counts loads, so that two loads of the same build index can be told apart.
    int LoadNumber() const { return loadNumber_; }

  private:
    friend class Runtime;
    std::string name_;
    int buildIndex_;
    int loadNumber_ = 0;
};

struct SceneEntry {
    std::string name;
    // Creates the scene's objects with their designer fields set. Hooks run only after it returns.
    // It may throw to refuse the scene; the runtime logs the error and the scene stays empty.
    std::function<void(Runtime&)> build;
    // The designer file it is built from (relative to the assets folder); empty for a scene made by code.
    std::string file = {};
};

} // namespace np
