#include "game/solver/Motion.h"

#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>

namespace game::solver {

namespace {

// Script positions are written with four decimals; the solver reasons on what the script will say.
float Rounded(float v) {
    return std::round(v * 10000.0f) / 10000.0f;
}

np::Vec2 Rounded(np::Vec2 p) {
    return {Rounded(p.x), Rounded(p.y)};
}

// How near a limit a distance may come before rounding (the script's four decimals, the camera's
// projection to pixels and back) could tip it.
constexpr float SPACING_DOUBT = 0.002f;
constexpr float PAD_DOUBT = 0.01f;
constexpr float EDGE_DOUBT = 0.001f;

} // namespace

Drawing DrawAlong(const std::vector<np::Vec2>& polyline, const PuzzleRoute& route, const PuzzleModel& model,
                  float step) {
    Drawing d;
    if (polyline.empty() || !(step > 0)) return d;
    const float y = model.boardHeight;
    size_t segment = 0;
    float along = 0; // how far into the current segment
    np::Vec2 p = polyline.front();
    for (int frame = 0; frame < 100000; ++frame) {
        if (frame > 0) {
            float left = step;
            while (segment + 1 < polyline.size()) {
                const np::Vec2 a = polyline[segment], b = polyline[segment + 1];
                const float length = glm::length(b - a);
                if (along + left <= length) {
                    along += left;
                    break;
                }
                left -= length - along;
                along = 0;
                ++segment;
            }
            if (segment + 1 >= polyline.size()) {
                p = polyline.back();
            } else {
                const np::Vec2 a = polyline[segment], b = polyline[segment + 1];
                const float length = glm::length(b - a);
                p = length > 0 ? a + (b - a) * (along / length) : a;
            }
        }
        const np::Vec2 finger = Rounded(p);
        d.finger.push_back(finger);
        const float toEnd = glm::length(finger - route.end);
        if (std::fabs(toEnd - route.padRadius) < PAD_DOUBT) d.ambiguous = true;
        if (frame > 0 && toEnd <= route.padRadius) {
            // The end pad hears the finger before the line takes this frame's point.
            const np::Vec3 end{route.end.x, y, route.end.y};
            if (d.line.empty() || np::Distance(d.line.back(), end) > model.lineSpacing) d.line.push_back(end);
            if (!d.line.empty() &&
                std::fabs(np::Distance(d.line.back(), end) - model.lineSpacing) < SPACING_DOUBT)
                d.ambiguous = true;
            d.ended = true;
            return d;
        }
        const np::Vec3 point{finger.x, y, finger.y};
        if (d.line.empty()) {
            d.line.push_back(point);
        } else {
            const float gap = np::Distance(d.line.back(), point);
            if (std::fabs(gap - model.lineSpacing) < SPACING_DOUBT) d.ambiguous = true;
            if (gap > model.lineSpacing) d.line.push_back(point);
        }
        if (segment + 1 >= polyline.size()) break; // the polyline ended outside the end pad
    }
    return d;
}

Run Follow(const std::vector<np::Vec3>& line, const PuzzleRoute& route, const PuzzleModel& model,
           int maxFrames) {
    Run run;
    np::Vec3 position{route.start.x, model.boardHeight, route.start.y};
    run.at.push_back(route.start);
    if (line.empty()) return run;
    const float dt = model.frameTime;
    size_t index = 0;
    for (int frame = 1; frame <= maxFrames; ++frame) {
        // Mover::OnFrame, operation for operation.
        const np::Vec3 target = line[index];
        const np::Vec3 from = position;
        const np::Vec3 direction = np::Normalized(target - from);
        const float distance = np::Distance(from, target);
        position = from + direction * route.speed * dt;
        run.at.push_back({position.x, position.z});
        if (distance > model.reach) continue;
        if (++index < line.size()) continue;
        run.pathEnd = frame;
        // The glide: a tween of the default ease, advanced after the frame hooks from this frame on.
        const np::Vec3 end{route.end.x, model.boardHeight, route.end.y};
        const int glideFrames = std::max(1, int(std::ceil(model.glideSeconds / dt - 1e-3f)));
        for (int k = 1; k <= glideFrames; ++k) {
            const float t =
                np::Evaluate(np::DEFAULT_EASE, std::min(1.0f, float(k) * dt / model.glideSeconds));
            const np::Vec3 p = position + (end - position) * t;
            if (k == 1)
                run.at.back() = {p.x, p.z};
            else
                run.at.push_back({p.x, p.z});
        }
        run.arrival = frame + glideFrames - 1;
        return run;
    }
    return run;
}

float ShapeDistance(const BoardRect& shape, bool round, np::Vec2 p) {
    if (round) return glm::length(p - shape.center) - shape.half.x;
    return shape.SignedDistance(p);
}

float Closest(const Run& run, const BoardRect& shape, bool round, int fromFrame) {
    float best = 1e9f;
    for (size_t i = size_t(std::max(fromFrame, 0)); i < run.at.size(); ++i)
        best = std::min(best, ShapeDistance(shape, round, run.at[i]));
    return best;
}

ContactCount CountEntries(const Run& run, const BoardRect& shape, bool round, float radius, int fromFrame,
                          int toFrame) {
    ContactCount c;
    const int first = std::max(fromFrame, 0);
    const int last = toFrame < 0 ? int(run.at.size()) - 1 : std::min(toFrame, int(run.at.size()) - 1);
    // Each frame is surely in, surely out, or too near the outline to tell. A stretch of frames that may
    // be in is one entry when at least SURE_FRAMES of them surely are, and the frames that cannot be
    // told lie only at its two ends (the way in and the way out); the stretches between entries must
    // be SURE_FRAMES long too, or the physics may see one long visit.
    enum : uint8_t { OUT, DOUBT, IN };
    auto state = [&](int i) {
        const float d = ShapeDistance(shape, round, run.at[size_t(i)]) - radius;
        return d <= -EDGE_DOUBT ? IN : d < EDGE_DOUBT ? DOUBT : OUT;
    };
    int gap = SURE_FRAMES; // sure-out frames since the last stretch
    int i = first;
    while (i <= last) {
        if (state(i) == OUT) {
            ++gap;
            ++i;
            continue;
        }
        const int begin = i;
        int sure = 0, doubtsAfterIn = 0;
        bool seenIn = false, broken = false;
        for (; i <= last && state(i) != OUT; ++i) {
            if (state(i) == IN) {
                if (doubtsAfterIn > 0) broken = true; // a doubtful frame between sure ones
                ++sure;
                seenIn = true;
            } else if (seenIn) {
                ++doubtsAfterIn;
            }
        }
        const bool atEnd = i > last && last == int(run.at.size()) - 1;
        if (broken || sure < SURE_FRAMES || gap < SURE_FRAMES) {
            // A run that ends resting inside counts as surely in once it rests there long enough; a
            // stretch cut off by the window's end is judged by the frames it has.
            if (!(atEnd && sure >= SURE_FRAMES && !broken && gap >= SURE_FRAMES)) c.sure = false;
        }
        if (sure > 0 || !c.sure) {
            ++c.entries;
            c.entryFrames.push_back(begin);
        }
        gap = 0;
    }
    return c;
}

} // namespace game::solver
