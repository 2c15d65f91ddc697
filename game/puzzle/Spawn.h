#pragma once
// Copies of designer templates made at run time (lines, particle effects), at the top of the scene.
#include "engine/assets/References.h"
#include "engine/math/Math.h"

namespace game {

// The copy's root placed at `position`, or nullptr for an empty reference or when no asset library
// is there to build it.
np::SceneObject* SpawnCopy(const np::TemplateRef& source, const np::Vec3& position);

} // namespace game
