#pragma once
// Makes product stacking and the upgrade shop loadable from designer data. PlayerInteraction, which
// sits on the player and builds on these components, registers from game/player
// (PlayerInteraction::Register).
namespace np {
class ComponentRegistry;
}

namespace game {
void RegisterIdleComponents(np::ComponentRegistry& registry);
}
