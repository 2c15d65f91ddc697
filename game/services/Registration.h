#pragma once
// Makes the service start-up components loadable from scene files.
namespace np {
class ComponentRegistry;
}

namespace game {
void RegisterServiceComponents(np::ComponentRegistry& registry);
}
