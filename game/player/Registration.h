#pragma once
// Makes the input, movement, animation and camera components of the player loadable from designer
// data, and joins the engine's on-screen joystick to the game: its area comes from the UI layout, and
// each joystick that is enabled becomes the hub's answer to GetJoystick.
namespace np {
class ComponentRegistry;
}

namespace game {
void RegisterPlayerComponents(np::ComponentRegistry& registry);
// The joystick hooks alone (RegisterPlayerComponents installs them too); safe to call again.
void InstallJoystickHooks();
} // namespace game
