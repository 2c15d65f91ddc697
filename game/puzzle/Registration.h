#pragma once
// Makes the drawing puzzle's components and enumerations loadable from designer data.
namespace np {
class ComponentRegistry;
}

namespace game {
void RegisterPuzzleComponents(np::ComponentRegistry& registry);
}
