#pragma once
// Mover is a route's numbered token. It waits on the start pad showing its number, follows the drawn
// path point by point when a drawing ends, glides into the end pad when the path was drawn all the
// way there, and then either succeeds (its number is the route's target) or goes home. Gates change
// its number while it follows the path; walls and other movers knock it back, and its start pad
// bounces to invite a redraw.
#include "engine/assets/References.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/render/Views.h"
#include "engine/tween/Tween.h"
#include "game/flow/Event.h"

#include <limits>
#include <vector>

namespace np {
class ComponentRegistry;
}

namespace game {

class DrawManager;
class Line;

class Mover : public np::Component {
  public:
    static constexpr float NOT_FOLLOWING = std::numeric_limits<float>::max();
    static constexpr float REACHED = 1.2f; // a point this close counts as reached
    static constexpr float BOARD_HEIGHT = 0.1f;
    static constexpr int32_t FIRST_CLASH_POWER = 2;

    // Mover Settings
    float speed = 1.0f;
    int32_t startValue = 0;
    int32_t value = 0;
    // Dev Settings
    np::TransformRef startPos;
    np::TransformRef endPos;
    np::Handle<np::TextView> valueTMP;
    np::Handle<np::ParticleBurst> vfx_coplatePaticle;
    np::Handle<DrawManager> drawManager;
    int32_t _orderIndex = 0;
    int32_t _lastIndex = 0;
    bool isMove = false;
    float distance = NOT_FOLLOWING;
    np::Vec3 direction{0};
    np::Vec3 target{0};
    bool trueEndPos = false;
    int32_t targetValue = 0;
    int32_t clashPower = FIRST_CLASH_POWER;
    np::Tween tween;
    np::Tween moveTween;
    np::Tween startPointTween;

    // Told when a mover glides onto its end pad with a number other than the target, once its 0.4 s
    // wait has begun: what answers the player (game/feedback) shows it. The puzzle itself never listens.
    static inline Event<Mover*> ArrivedWithWrongNumber;

    // The path being followed: the line's own list while that line exists (the mover never copies
    // it), otherwise the mover's own copy.
    const std::vector<np::Vec3>& _pathList() const;

    // With `owner` the line whose pathList this is, the mover keeps reading that very list; without
    // one it keeps a copy.
    void MoveMover(const std::vector<np::Vec3>& pathList, Line* owner = nullptr);
    void SetTwen();
    void SetStartPointBounceTween();
    void KillStartPointBounceTween();
    void TwenStop();
    void SetTrueEndPos(bool status) { trueEndPos = status; }
    void SetTargetValue(int32_t startVal, int32_t endval);
    void GoStartPos();
    // A glide into the end pad still under way ends now: the mover lands on the pad and its arrival
    // test runs. Nothing happens without one.
    void CompleteGlide();
    void SetTextValue();
    void AddValue(int32_t val);
    void StopMover() { isMove = false; }
    void CollisionWall();
    // The direction of the last path segment completed. Outside the path (before the second point of
    // a run, or with an index left from a longer earlier path) the nearest real segment is used:
    // the first one, or the last one.
    np::Vec3 GetCurrentDirection() const;
    void MoverCrahGo(const np::Vec3& dir);

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    void Arrived();
    void KnockBack(const np::Vec3& offset);

    np::Handle<Line> pathLine_;
    std::vector<np::Vec3> ownPath_;
    // Both belong to the run they started in: a send-home stops them, or they would pull the mover
    // off the path of a later run.
    np::Tween knockBack_;
    np::Tween sendHome_;
};

} // namespace game
