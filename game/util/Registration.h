#pragma once
// Makes the utility components loadable from scene files. The blend-shape mesh they follow registers
// with the engine's renderers (np::RegisterBlendShapeComponents).
namespace np {
class ComponentRegistry;
}

namespace game {
void RegisterUtilComponents(np::ComponentRegistry& registry);
}
