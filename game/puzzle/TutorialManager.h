#pragma once
// TutorialManager shows the first hint panel and ends the tutorial at the level's first draw start
// (or retry): the hand stops, its path goes, the panel hides and the tutorial's root is destroyed.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <vector>

namespace np {
class ComponentRegistry;
}

namespace game {

class TutorialDrawer;

class TutorialManager : public np::Component {
  public:
    std::vector<np::Handle<np::SceneObject>> tutorialPanels;
    int32_t clickCount = 0;
    np::Handle<TutorialDrawer> tutorialDrawer;

    void StarDrawActionFunc();

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;

  private:
    np::SceneObject* Panel() const;
};

} // namespace game
