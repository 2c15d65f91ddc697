#pragma once
// Helpers on scene objects: show or hide with a fade, list the direct children, get one child.
#include "engine/core/SceneObject.h"

#include <vector>

namespace game {

class GameObjectExtention {
  public:
    // Fades the object's own fading group to 1 (value true) or 0 and sets the object active or
    // inactive at the end. Showing activates at once, so the fade can be seen. Without a fading group
    // on the object it warns and switches at once.
    static void SetActiveFade(np::SceneObject& go, bool value, float duration);
    static std::vector<np::SceneObject*> GetChildren(np::SceneObject& go);
    // nullptr for an index past the last child (or below 0).
    static np::SceneObject* GetChild(np::SceneObject& go, int index);
};

} // namespace game
