/*
 * Copies the child pointers into a new vector, so a caller may reparent children while looping
 * over it.
 */
#include "game/util/TransformExtention.h"

namespace game {

std::vector<np::Transform*> TransformExtention::GetChildren(np::Transform& trans) {
    std::vector<np::Transform*> children;
    for (size_t i = 0; i < trans.ChildCount(); ++i) children.push_back(trans.Child(i));
    return children;
}

} // namespace game
