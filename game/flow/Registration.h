#pragma once
// Makes the game-flow types (the progress record, its manager, and the flow components as they come)
// loadable from designer data.
namespace np {
class ComponentRegistry;
}

namespace game {
void RegisterFlowComponents(np::ComponentRegistry& registry);
}
