/*
 * Keeps a route's drawn points in a polyline renderer and hands them out as a list. The play and
 * tutorial setters differ only in spacing: both ask FarEnough, then Append. GetPathPositon copies
 * the points into pathList, which is therefore only as fresh as the last such call.
 */
#include "game/puzzle/Line.h"

#include "engine/assets/Registry.h"

namespace game {

// An empty line accepts its first point anywhere. The comparison is strict: with a spacing of 1.0,
// a point exactly 1.0 away is refused and one at 1.5 is taken.
bool Line::FarEnough(const np::Vec3& pos, float spacing) const {
    const np::PolylineView* r = _renderer.Get();
    if (!r || r->PositionCount() == 0) return true;
    // Only the last point counts: a path may come back close to where it once was.
    return np::Distance(r->GetPosition(r->PositionCount() - 1), pos) > spacing;
}

void Line::Append(const np::Vec3& pos) {
    np::PolylineView* r = _renderer.Get();
    if (!r) return;
    const int count = r->PositionCount() + 1;
    r->SetPositionCount(count);
    r->SetPosition(count - 1, pos);
}

bool Line::CanAppend(const np::Vec3& pos) const {
    return FarEnough(pos, PLAY_SPACING);
}

bool Line::TutorialCanAppend(const np::Vec3& pos) const {
    return FarEnough(pos, TUTORIAL_SPACING);
}

void Line::SetPosition(const np::Vec3& pos) {
    if (CanAppend(pos)) Append(pos);
}

void Line::TutorialSetPos(const np::Vec3& pos) {
    if (TutorialCanAppend(pos)) Append(pos);
}

void Line::LineRemove() {
    // Only the drawn points go; pathList stays as it was, so a mover following it keeps its path.
    if (np::PolylineView* r = _renderer.Get()) r->SetPositionCount(0);
}

int Line::GetPathCount() const {
    const np::PolylineView* r = _renderer.Get();
    return r ? r->PositionCount() : 0;
}

std::vector<np::Vec3>& Line::GetPathPositon() {
    pathList.clear();
    if (const np::PolylineView* r = _renderer.Get()) {
        for (int i = 0; i < r->PositionCount(); ++i) pathList.push_back(r->GetPosition(i));
    }
    return pathList;
}

void Line::Register(np::ComponentRegistry& registry) {
    registry.Component<Line>("Line").Field("_renderer", &Line::_renderer).Field("pathList", &Line::pathList);
}

} // namespace game
