#pragma once
// Makes the solver's in-game component (the hint) loadable from designer data.
namespace np {
class ComponentRegistry;
}

namespace game {
void RegisterSolverComponents(np::ComponentRegistry& registry);
}
