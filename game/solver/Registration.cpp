/*
 * Passes the caller's registry straight to HintButton's own Register, keeping no state here.
 */
#include "game/solver/Registration.h"

#include "game/solver/HintButton.h"

namespace game {

void RegisterSolverComponents(np::ComponentRegistry& registry) {
    HintButton::Register(registry);
}

} // namespace game
