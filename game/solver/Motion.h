#pragma once
// How a drawing turns into a run, frame by frame, the way the game does it:
//
//   finger    the finger's board point at each frame from the press on the start pad; the drawing ends
//             at the first point inside the end pad (the pad hears the finger before the line does)
//   line      what the route's line keeps of it: the first point, then each one farther than the spacing
//             from the last kept, then the end pad's centre if it too lies beyond the spacing
//   run       the mover from its start pad along the line: each frame it steps toward the point it heads
//             for and counts the point reached when it was within reach before the step; after the last
//             point it glides into the end pad and rests there
//
// The mover's arithmetic is the game's own, in the same float operations (Mover::OnFrame), so the run
// matches the game's frame for frame. What the solver cannot see is which frames the physics samples for
// contacts (its fixed step is longer than a frame), so a contact is read from a run only when every way
// of sampling it gives the same answer (Contacts).
#include "game/solver/PuzzleModel.h"

#include <vector>

namespace game::solver {

struct Drawing {
    std::vector<np::Vec2> finger; // one a frame; the last lies inside the end pad when `ended`
    std::vector<np::Vec3> line;
    bool ended = false;     // the finger reached the end pad
    bool ambiguous = false; // a point lay so near a limit that rounding could decide either way
};

// Walks the finger along a polyline from its first point at `step` world units a frame.
Drawing DrawAlong(const std::vector<np::Vec2>& polyline, const PuzzleRoute& route, const PuzzleModel& model,
                  float step);

struct Run {
    std::vector<np::Vec2> at; // the mover's place after each frame; at[0] is the start, before any step
    int pathEnd = -1;         // the frame the last point was reached (the glide starts)
    int arrival = -1;         // the frame the glide ends; from then on the mover rests on the end pad
    // Lengthened to `frames` with the resting place, so runs can be compared frame by frame.
    np::Vec2 At(size_t frame) const { return frame < at.size() ? at[frame] : at.back(); }
};

// The run along a line; gives up (arrival -1) after `maxFrames`.
Run Follow(const std::vector<np::Vec3>& line, const PuzzleRoute& route, const PuzzleModel& model,
           int maxFrames = 60 * 60);

// Frames counted from each side of an overlap before the physics is sure to have seen it: its step is at
// most two frames apart, so a state that lasts three frames is seen.
constexpr int SURE_FRAMES = 3;

// The entries of a run into one shape, grown by `radius` (the mover's): false when the count depends on
// which frames the physics samples, or when the run grazes the shape's edge.
struct ContactCount {
    bool sure = true;
    int entries = 0;
    std::vector<int> entryFrames; // the first frame of each entry
};
ContactCount CountEntries(const Run& run, const BoardRect& shape, bool round, float radius, int fromFrame = 0,
                          int toFrame = -1);

// The closest the run comes to a shape (negative: the depth it reaches inside), from a frame on.
float Closest(const Run& run, const BoardRect& shape, bool round, int fromFrame = 0);

float ShapeDistance(const BoardRect& shape, bool round, np::Vec2 p);

} // namespace game::solver
