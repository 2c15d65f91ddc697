#pragma once
// The components of game/feedback that designer data may name.
namespace np {
class ComponentRegistry;
}

namespace game {
void RegisterFeedbackComponents(np::ComponentRegistry& registry);
}
