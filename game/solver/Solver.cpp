// The search of Solver.h. Sections:
//   [orders]    the numbers: every gate order of each route, which win, whether order matters
//   [drawings]  a winning order made into a finger path, walked, and checked against the run it makes
//   [time]      one drawing per route such that no two movers meet
//   [score]     the difficulty measures and the one number of the curve
//   [script]    the solution as the headless runner's input script
#include "game/solver/Solver.h"

#include "game/solver/BoardPaths.h"
#include "game/solver/Motion.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>

namespace game::solver {

const char* StatusName(SolveStatus status) {
    switch (status) {
    case SolveStatus::Solved:
        return "solved";
    case SolveStatus::NoSolution:
        return "no solution";
    case SolveStatus::Undecided:
        return "undecided";
    }
    return "undecided";
}

namespace {

using Clock = std::chrono::steady_clock;

// How far beyond touching a planned path keeps from pieces: a comfortable distance first, then one that
// threads narrow gaps, then a wide one for runs that cut corners into a piece.
constexpr float LEG_MARGINS[] = {0.35f, 0.15f, 0.65f};
// The finger's travel a frame: when one walk puts a point right on a limit, a slightly other pace does not.
constexpr float FINGER_STEPS[] = {0.3f, 0.29f, 0.31f, 0.28f, 0.32f};
constexpr float EDGE = 0.35f;        // from the board's outline
constexpr float MEET_MARGIN = 0.12f; // between two movers, beyond touching
constexpr float WALL_MARGIN = 0.12f; // between a mover and a wall it must miss
// The press lands this far from the start pad's centre, toward the way the path sets off. At the centre
// itself the line's first point would lie a rounding error from the mover, which then takes its first
// step in whatever direction that error points.
constexpr float PRESS_OFFSET = 0.3f;
constexpr float CROSS_GAP = 0.3f;  // paths nearer than this count as crossing
constexpr int PLANS_PER_ROUTE = 6; // drawings of a route the pairing tries
constexpr int PROOF_ATTEMPTS = 3;  // replays before giving up on a pairing that the model accepts
constexpr size_t MAX_WINNING_ORDERS = 400;

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

struct Budget {
    Clock::time_point start = Clock::now();
    Clock::time_point deadline;
    int64_t nodes = 0;
    int64_t maxNodes = 0;
    bool out = false;
    unsigned calls = 0;

    // Asked in every inner loop: the clock is read only every 64th time, since in the browser a read
    // of it is a call out to the page that costs more than the step it guards.
    bool Spent() {
        if (out) return true;
        if (nodes > maxNodes || (++calls % 64 == 0 && Clock::now() > deadline)) out = true;
        return out;
    }
};

struct Order {
    std::vector<int> gates;
    float estimate = 0; // the way through the gate centres
};

constexpr size_t MAX_COUNTED_LENGTH = 16;

struct RouteOrders {
    std::vector<int> reachable; // gates a mover of this route can touch
    int64_t orders = 0;
    // By the number of gates an order passes (the last counts every longer one too).
    int64_t ordersOfLength[MAX_COUNTED_LENGTH + 1] = {};
    int64_t winningOfLength[MAX_COUNTED_LENGTH + 1] = {};
    std::vector<Order> winning;
    bool orderMatters = false;
    bool needsRepeat = false;
};

struct Plan {
    RouteDrawing drawing;
    Run run;
    float length = 0;
    std::vector<int> order;
};

class Search {
  public:
    Search(const PuzzleModel& model, const SolveLimits& limits, const Prover& prover)
        : model_(model), limits_(limits), prover_(prover), grid_(model.board, Pieces(model)) {
        budget_.maxNodes = limits.nodes;
        budget_.deadline = budget_.start + std::chrono::microseconds(int64_t(limits.seconds * 1e6));
    }

    SolveResult Go();

  private:
    static std::vector<BoardGrid::Piece> Pieces(const PuzzleModel& m) {
        std::vector<BoardGrid::Piece> p;
        for (const PuzzleWall& w : m.walls) p.push_back({w.box, w.round});
        for (const PuzzleGate& g : m.gates) p.push_back({g.box, false});
        for (const PuzzleRoute& r : m.routes) p.push_back({BoardRect::Aligned(r.end, {0, 0}), true});
        return p;
    }
    int WallPiece(size_t i) const { return int(i); }
    int GatePiece(size_t i) const { return int(model_.walls.size() + i); }
    int EndPiece(size_t i) const { return int(model_.walls.size() + model_.gates.size() + i); }

    std::vector<Keepout> Keep(size_t route, bool ownEnd, float margin) const;
    std::vector<Keepout> WallsOnly(size_t route) const;
    // A way between two points for a route's mover, kept: the drawings of one route share most of them.
    const std::vector<np::Vec2>& Leg(size_t route, bool ownEnd, float margin, np::Vec2 a, np::Vec2 b);

    // [orders]
    bool Orders(size_t route, SolveResult& result);
    // [drawings]
    std::optional<Plan> Realise(size_t route, const std::vector<int>& order, const std::vector<int>& flips,
                                std::optional<np::Vec2> detour, float margin);
    std::optional<Plan> RealiseAny(size_t route, const std::vector<int>& order,
                                   std::optional<np::Vec2> detour);
    bool Check(size_t route, Plan& plan, std::string& why) const;
    void MorePlans(size_t route, size_t wanted);
    std::vector<np::Vec2> DetourPoints(size_t route) const;
    // [time]
    bool Apart(const Plan& a, size_t ra, const Plan& b, size_t rb);
    bool Pair(size_t index, bool allowCross, bool allowWait);
    void Found();
    Plan Straightened(size_t route, const Plan& plan);
    // [score]
    void Measure(SolveResult& result) const;

    const PuzzleModel& model_;
    SolveLimits limits_;
    const Prover& prover_;
    BoardGrid grid_;
    Budget budget_;
    std::vector<RouteOrders> orders_;
    std::vector<std::vector<Plan>> plans_;
    std::vector<size_t> nextOrder_; // the next winning order to make plans of, per route
    std::vector<const Plan*> chosen_;
    std::vector<Plan> detoured_; // kept alive while chosen
    std::map<std::tuple<size_t, bool, float>, BoardGrid::Mask> masks_;
    std::map<std::tuple<size_t, bool, float, float, float, float, float>, std::vector<np::Vec2>> legs_;
    int proofs_ = 0;
    std::string lastProblem_;
    std::vector<SolveResult> candidates_; // one answer from each way of pairing tried
};

std::vector<Keepout> Search::Keep(size_t route, bool ownEnd, float margin) const {
    const PuzzleRoute& r = model_.routes[route];
    std::vector<Keepout> keep;
    for (size_t i = 0; i < model_.walls.size(); ++i) keep.push_back({WallPiece(i), r.moverRadius + margin});
    for (size_t i = 0; i < model_.gates.size(); ++i) keep.push_back({GatePiece(i), r.moverRadius + margin});
    for (size_t i = 0; i < model_.routes.size(); ++i) {
        if (i == route && !ownEnd) continue;
        // Another route's mover rests on its end pad once it has arrived; the finger must not end
        // this drawing early on its own.
        const float c =
            i == route ? r.padRadius + LEG_MARGINS[0] : r.moverRadius + model_.routes[i].moverRadius + margin;
        keep.push_back({EndPiece(i), c});
    }
    return keep;
}

std::vector<Keepout> Search::WallsOnly(size_t route) const {
    std::vector<Keepout> keep;
    for (size_t i = 0; i < model_.walls.size(); ++i)
        keep.push_back({WallPiece(i), model_.routes[route].moverRadius});
    return keep;
}

const std::vector<np::Vec2>& Search::Leg(size_t route, bool ownEnd, float margin, np::Vec2 a, np::Vec2 b) {
    const auto key = std::make_tuple(route, ownEnd, margin, a.x, a.y, b.x, b.y);
    if (auto it = legs_.find(key); it != legs_.end()) return it->second;
    const auto maskKey = std::make_tuple(route, ownEnd, margin);
    auto mask = masks_.find(maskKey);
    if (mask == masks_.end())
        mask = masks_.emplace(maskKey, grid_.OpenMask(Keep(route, ownEnd, margin), EDGE)).first;
    return legs_[key] = grid_.Path(a, b, mask->second, budget_.nodes);
}

// ---- [orders] ---------------------------------------------------------------------------------------

bool Search::Orders(size_t route, SolveResult& result) {
    const PuzzleRoute& r = model_.routes[route];
    RouteOrders& ro = orders_[route];
    const std::vector<Keepout> walls = WallsOnly(route);
    if (!grid_.MayReach(r.start, r.end, walls)) {
        result.status = SolveStatus::NoSolution;
        result.reason = "route " + Quoted(r.name) +
                        ": no path leads from its start pad to its end pad without touching a wall";
        return false;
    }
    std::vector<int> all;
    for (size_t g = 0; g < model_.gates.size(); ++g) {
        all.push_back(int(g));
        // Touching a gate is enough to enter it: a way to its centre's cell, the gate's own cells open.
        if (grid_.MayReach(r.start, model_.gates[g].box.center, walls) &&
            grid_.MayReach(model_.gates[g].box.center, r.end, walls))
            ro.reachable.push_back(int(g));
    }
    const int maxLength = std::max(0, limits_.maxGatePasses);

    // Every order of distinct gates, counting them, keeping the winners and, per set of gates, whether
    // some order of it wins and some loses.
    std::unordered_map<uint64_t, uint8_t> sets; // bit 1: a win, bit 2: a loss
    std::vector<int> sequence;
    std::vector<Order> winners;
    bool allWinners = false; // collecting the winners over every gate, reachable or not
    int64_t visited = 0;
    std::function<void(const std::vector<int>&, int32_t, uint64_t)> walk = [&](const std::vector<int>& gates,
                                                                               int32_t value, uint64_t used) {
        ++visited;
        if ((visited & 1023) == 0) {
            budget_.nodes += 1024;
            if (budget_.Spent()) return;
        }
        const bool win = value == r.targetValue;
        if (!allWinners) {
            ++ro.orders;
            ++ro.ordersOfLength[std::min(sequence.size(), MAX_COUNTED_LENGTH)];
            if (win) ++ro.winningOfLength[std::min(sequence.size(), MAX_COUNTED_LENGTH)];
            if (used < (uint64_t(1) << 63)) sets[used] |= win ? 1 : 2;
        }
        if (win && winners.size() < MAX_WINNING_ORDERS * 4) winners.push_back({sequence, 0});
        if (int(sequence.size()) >= maxLength) return;
        for (int g : gates) {
            const uint64_t bit = g < 63 ? uint64_t(1) << g : 0;
            if (bit && (used & bit)) continue;
            if (!bit && std::find(sequence.begin(), sequence.end(), g) != sequence.end()) continue;
            const PuzzleGate& gate = model_.gates[size_t(g)];
            sequence.push_back(g);
            walk(gates, ApplyGate(gate.transaction, gate.value, value), used | bit);
            sequence.pop_back();
        }
    };
    walk(ro.reachable, r.startValue, 0);
    for (const auto& [set, seen] : sets)
        if (seen == 3) ro.orderMatters = true;
    ro.winning = winners;

    if (ro.winning.empty()) {
        // Entering a gate twice: an order may pass one gate again on the way back.
        std::vector<int> counts(model_.gates.size(), 0);
        std::function<void(int32_t)> again = [&](int32_t value) {
            if (++visited % 1024 == 0) {
                budget_.nodes += 1024;
                if (budget_.Spent()) return;
            }
            if (value == r.targetValue && !sequence.empty() && winners.size() < MAX_WINNING_ORDERS)
                winners.push_back({sequence, 0});
            if (int(sequence.size()) >= maxLength) return;
            for (int g : ro.reachable) {
                if (counts[size_t(g)] >= 2 || (!sequence.empty() && sequence.back() == g)) continue;
                ++counts[size_t(g)];
                sequence.push_back(g);
                const PuzzleGate& gate = model_.gates[size_t(g)];
                again(ApplyGate(gate.transaction, gate.value, value));
                sequence.pop_back();
                --counts[size_t(g)];
            }
        };
        again(r.startValue);
        ro.winning = winners;
        ro.needsRepeat = !winners.empty();
    }
    budget_.nodes += visited % 1024;
    if (budget_.Spent() && ro.winning.empty()) return false;

    if (ro.winning.empty()) {
        // Would a gate that walls shut off have done it?
        if (ro.reachable.size() < all.size()) {
            allWinners = true;
            winners.clear();
            walk(all, r.startValue, 0);
            if (!winners.empty()) {
                std::vector<int> needed;
                for (int g : all)
                    if (std::find(ro.reachable.begin(), ro.reachable.end(), g) == ro.reachable.end())
                        needed.push_back(g);
                std::string names;
                for (int g : needed)
                    names += (names.empty() ? "" : ", ") + Quoted(model_.gates[size_t(g)].name);
                result.status = SolveStatus::NoSolution;
                result.reason = "route " + Quoted(r.name) + ": every gate order that takes " +
                                std::to_string(r.startValue) + " to " + std::to_string(r.targetValue) +
                                " passes a gate that no path reaches without touching a wall (" + names + ")";
                return false;
            }
        }
        result.status = SolveStatus::NoSolution;
        result.reason = "route " + Quoted(r.name) + ": no order of up to " + std::to_string(maxLength) +
                        " gates takes " + std::to_string(r.startValue) + " to " +
                        std::to_string(r.targetValue) + ", not even entering a gate twice";
        return false;
    }

    // The shortest orders first, and among them the shortest way through the gate centres.
    for (Order& o : ro.winning) {
        np::Vec2 at = r.start;
        for (int g : o.gates) {
            o.estimate += glm::length(model_.gates[size_t(g)].box.center - at);
            at = model_.gates[size_t(g)].box.center;
        }
        o.estimate += glm::length(r.end - at);
    }
    std::stable_sort(ro.winning.begin(), ro.winning.end(), [](const Order& a, const Order& b) {
        if (a.gates.size() != b.gates.size()) return a.gates.size() < b.gates.size();
        return a.estimate < b.estimate;
    });
    if (ro.winning.size() > MAX_WINNING_ORDERS) ro.winning.resize(MAX_WINNING_ORDERS);
    return true;
}

// ---- [drawings] -------------------------------------------------------------------------------------

std::optional<Plan> Search::Realise(size_t route, const std::vector<int>& order,
                                    const std::vector<int>& flips, std::optional<np::Vec2> detour,
                                    float margin) {
    const PuzzleRoute& r = model_.routes[route];
    const std::vector<Keepout> keep = Keep(route, true, margin);
    std::vector<np::Vec2> path{r.start};
    np::Vec2 at = r.start;
    auto leg = [&](np::Vec2 to, bool last) {
        const std::vector<np::Vec2>& way = Leg(route, !last, margin, at, to);
        if (way.empty()) return false;
        path.insert(path.end(), way.begin() + 1, way.end());
        at = to;
        return true;
    };
    if (detour && !leg(*detour, false)) return std::nullopt;
    for (size_t i = 0; i < order.size(); ++i) {
        const PuzzleGate& gate = model_.gates[size_t(order[i])];
        // Across the gate's short side, toward where the path goes next.
        const bool alongU = gate.box.half.x < gate.box.half.y;
        const np::Vec2 across = alongU ? gate.box.u : gate.box.v;
        const float depth = alongU ? gate.box.half.x : gate.box.half.y;
        const np::Vec2 next = i + 1 < order.size() ? model_.gates[size_t(order[i + 1])].box.center : r.end;
        const np::Vec2 c = gate.box.center;
        // Leave the gate on the side that faces what comes next; across its line, the side it is
        // entered from.
        const float toward = glm::dot(next - c, across);
        float sense = std::fabs(toward) > 0.5f ? (toward > 0 ? 1.0f : -1.0f)
                                               : (glm::dot(c - at, across) >= 0 ? 1.0f : -1.0f);
        if (std::find(flips.begin(), flips.end(), int(i)) != flips.end()) sense = -sense;
        const np::Vec2 dir = sense * across;
        // The crossing itself keeps from everything but this gate.
        std::vector<Keepout> crossing;
        for (const Keepout& k : keep)
            if (k.piece != GatePiece(size_t(order[i])))
                crossing.push_back({k.piece, r.moverRadius + WALL_MARGIN});
        bool placed = false;
        // A long straight run through the gate first; between gates stacked close, a short one.
        for (float reachOut : {1.2f, 0.7f, 0.35f}) {
            const float d = depth + r.moverRadius + reachOut;
            const np::Vec2 in = c - dir * d, out = c + dir * d;
            if (!grid_.Clear(in, crossing, EDGE) || !grid_.Clear(out, crossing, EDGE)) continue;
            if (!grid_.SegmentClear(in, out, crossing, EDGE)) continue;
            const np::Vec2 from = at;
            const size_t size = path.size();
            if (!leg(in, false)) {
                at = from;
                path.resize(size);
                continue;
            }
            path.push_back(out);
            at = out;
            placed = true;
            break;
        }
        if (!placed) {
            return std::nullopt;
        }
    }
    if (!leg(r.end, true)) return std::nullopt;

    if (path.size() >= 2 && glm::length(path[1] - path[0]) > PRESS_OFFSET)
        path[0] = r.start + np::Normalized(path[1] - r.start) * PRESS_OFFSET;

    Plan plan;
    plan.order = order;
    plan.drawing.path = path;
    plan.length = PolylineLength(path);
    ++budget_.nodes;
    std::string why;
    if (!Check(route, plan, why)) return std::nullopt;
    return plan;
}

// Each margin, crossing each gate the natural way first, then each gate crossed the other way round
// (which leaves the path on the other side of it).
std::optional<Plan> Search::RealiseAny(size_t route, const std::vector<int>& order,
                                       std::optional<np::Vec2> detour) {
    for (float margin : LEG_MARGINS) {
        for (int flip = -1; flip < int(order.size()); ++flip) {
            if (budget_.Spent()) return std::nullopt;
            std::vector<int> flips;
            if (flip >= 0) flips.push_back(flip);
            if (auto plan = Realise(route, order, flips, detour, margin)) return plan;
        }
    }
    return std::nullopt;
}

// Walks the finger, takes the line, runs the mover, and reads the run as the physics would.
bool Search::Check(size_t route, Plan& plan, std::string& why) const {
    const PuzzleRoute& r = model_.routes[route];
    Drawing d;
    for (float step : FINGER_STEPS) {
        d = DrawAlong(plan.drawing.path, r, model_, step);
        plan.drawing.fingerStep = step;
        if (!d.ambiguous) break;
    }
    if (!d.ended || d.ambiguous) {
        why = d.ended ? "a point lies on a limit" : "the finger never reaches the end pad";
        return false;
    }
    Run run = Follow(d.line, r, model_);
    if (run.arrival < 0) {
        why = "the mover never arrives";
        return false;
    }
    // Walls and the gates outside the order: never touched, with room to spare.
    for (const PuzzleWall& w : model_.walls)
        if (Closest(run, w.box, w.round) - r.moverRadius < WALL_MARGIN) {
            why = "the mover touches a wall";
            return false;
        }
    // The gates entered while the mover follows its path, in order of entry.
    std::vector<std::pair<int, int>> entries; // (frame, gate)
    for (size_t g = 0; g < model_.gates.size(); ++g) {
        const ContactCount c = CountEntries(run, model_.gates[g].box, false, r.moverRadius);
        if (!c.sure) {
            why = "the mover grazes " + Quoted(model_.gates[g].name);
            return false;
        }
        for (int f : c.entryFrames) {
            // Entered just as the path ends: the physics may see it before or after the glide starts.
            if (f > run.pathEnd - SURE_FRAMES && f <= run.pathEnd + 1) {
                why = "the mover enters a gate as its path ends";
                return false;
            }
            if (f <= run.pathEnd) entries.push_back({f, int(g)});
        }
    }
    std::sort(entries.begin(), entries.end());
    int32_t value = r.startValue;
    plan.drawing.gates.clear();
    for (const auto& [frame, g] : entries) {
        const PuzzleGate& gate = model_.gates[size_t(g)];
        value = ApplyGate(gate.transaction, gate.value, value);
        plan.drawing.gates.push_back(g);
    }
    if (value != r.targetValue) {
        why = "the run's gates give " + std::to_string(value);
        return false;
    }
    plan.drawing.finger = d.finger;
    plan.drawing.line = d.line;
    plan.drawing.arrivalFrame = run.arrival;
    plan.run = std::move(run);
    return true;
}

void Search::MorePlans(size_t route, size_t wanted) {
    const RouteOrders& ro = orders_[route];
    while (plans_[route].size() < wanted && nextOrder_[route] < ro.winning.size() && !budget_.Spent()) {
        const Order& o = ro.winning[nextOrder_[route]++];
        if (auto plan = RealiseAny(route, o.gates, std::nullopt)) {
            // Two orders may make the same run; keep one.
            bool same = false;
            for (const Plan& p : plans_[route])
                if (p.drawing.gates == plan->drawing.gates && std::fabs(p.length - plan->length) < 0.05f)
                    same = true;
            if (!same) plans_[route].push_back(std::move(*plan));
        }
    }
}

// Places near the start pad that a path may go out to first, to make its mover late: nearest first.
std::vector<np::Vec2> Search::DetourPoints(size_t route) const {
    const PuzzleRoute& r = model_.routes[route];
    const std::vector<Keepout> keep = Keep(route, true, 0);
    std::vector<np::Vec2> out;
    for (float radius : {1.5f, 2.3f, 3.1f, 4.0f, 5.0f})
        for (int k = 0; k < 8; ++k) {
            const float a = float(k) * 0.785398163f;
            const np::Vec2 p = r.start + np::Vec2(std::cos(a), std::sin(a)) * radius;
            if (grid_.Clear(p, keep, EDGE)) out.push_back(p);
        }
    return out;
}

// ---- [time] -----------------------------------------------------------------------------------------

bool Search::Apart(const Plan& a, size_t ra, const Plan& b, size_t rb) {
    const float touch = model_.routes[ra].moverRadius + model_.routes[rb].moverRadius + MEET_MARGIN;
    const size_t frames = std::max(a.run.at.size(), b.run.at.size());
    budget_.nodes += int64_t(frames / 16 + 1);
    for (size_t f = 0; f < frames; ++f)
        if (glm::length(a.run.At(f) - b.run.At(f)) <= touch) return false;
    return true;
}

// The path with every corner taken out that the run can do without: the same gates in the same order,
// no wall touched. A player's hint should look like a line a finger would draw.
Plan Search::Straightened(size_t route, const Plan& plan) {
    Plan best = plan;
    for (int pass = 0; pass < 2; ++pass) {
        bool changed = false;
        for (size_t i = 1; i + 1 < best.drawing.path.size() && !budget_.Spent();) {
            Plan trial;
            trial.order = best.order;
            trial.drawing.path = best.drawing.path;
            trial.drawing.path.erase(trial.drawing.path.begin() + std::ptrdiff_t(i));
            std::string why;
            ++budget_.nodes;
            if (Check(route, trial, why) && trial.drawing.gates == best.drawing.gates) {
                trial.length = PolylineLength(trial.drawing.path);
                best = std::move(trial);
                changed = true;
            } else {
                ++i;
            }
        }
        if (!changed) break;
    }
    return best;
}

// A pairing that keeps the movers apart: kept as a candidate answer, its paths straightened where the
// movers still keep apart, and measured.
void Search::Found() {
    std::vector<Plan> straight;
    for (size_t i = 0; i < chosen_.size(); ++i)
        straight.push_back(chosen_[i]->drawing.waitLength > 0 ? *chosen_[i] : Straightened(i, *chosen_[i]));
    bool apart = true;
    for (size_t a = 0; a < straight.size() && apart; ++a)
        for (size_t b = a + 1; b < straight.size() && apart; ++b)
            apart = Apart(straight[a], a, straight[b], b);
    SolveResult candidate;
    candidate.status = SolveStatus::Solved;
    for (size_t i = 0; i < chosen_.size(); ++i)
        candidate.drawings.push_back(apart ? straight[i].drawing : chosen_[i]->drawing);
    candidate.script = SolutionScript(model_, candidate.drawings);
    Measure(candidate);
    candidates_.push_back(std::move(candidate));
}

bool Search::Pair(size_t index, bool allowCross, bool allowWait) {
    if (budget_.Spent()) return false;
    if (index == model_.routes.size()) {
        Found();
        return true;
    }
    MorePlans(index, PLANS_PER_ROUTE);
    auto fits = [&](const Plan& plan, bool& crossed) {
        crossed = false;
        for (size_t j = 0; j < index; ++j) {
            if (!Apart(plan, index, *chosen_[j], j)) return false;
            if (PolylinesMeet(plan.drawing.path, chosen_[j]->drawing.path, CROSS_GAP)) crossed = true;
        }
        return allowCross || !crossed;
    };
    for (size_t k = 0; k < plans_[index].size(); ++k) {
        ++budget_.nodes;
        bool crossed = false;
        if (!fits(plans_[index][k], crossed)) continue;
        chosen_[index] = &plans_[index][k];
        if (Pair(index + 1, allowCross, allowWait)) return true;
        if (budget_.Spent()) return false;
    }
    if (!allowWait || index == 0) return false;
    // Make this route's mover late: a path that goes out of its way first.
    for (size_t k = 0; k < plans_[index].size(); ++k) {
        for (np::Vec2 p : DetourPoints(index)) {
            if (budget_.Spent()) return false;
            std::optional<Plan> late = RealiseAny(index, plans_[index][k].order, p);
            if (!late) continue;
            late->drawing.waitLength = std::max(0.0f, late->length - plans_[index][k].length);
            bool crossed = false;
            if (!fits(*late, crossed)) continue;
            detoured_[index] = std::move(*late);
            chosen_[index] = &detoured_[index];
            if (Pair(index + 1, allowCross, allowWait)) return true;
        }
    }
    return false;
}

// ---- [score] ----------------------------------------------------------------------------------------

void Search::Measure(SolveResult& result) const {
    Difficulty& d = result.difficulty;
    d.routes.clear();
    std::vector<bool> useful(model_.gates.size(), false);
    std::vector<float> effort;
    for (size_t i = 0; i < model_.routes.size(); ++i) {
        RouteMeasures m;
        float e = 0;
        if (i < orders_.size()) {
            const RouteOrders& ro = orders_[i];
            m.orders = ro.orders;
            m.winningOrders = ro.needsRepeat ? 0 : int64_t(ro.winning.size());
            m.orderMatters = ro.orderMatters;
            m.needsRepeat = ro.needsRepeat;
            for (const Order& o : ro.winning)
                for (int g : o.gates) useful[size_t(g)] = true;
            if (i < result.drawings.size()) {
                const RouteDrawing& drawing = result.drawings[i];
                m.gatesPassed = int(drawing.gates.size());
                // The orders a player tries: those no longer than the answer and one gate more.
                const size_t longest = std::min(MAX_COUNTED_LENGTH, drawing.gates.size() + 1);
                int64_t tried = 0, winning = 0;
                for (size_t k = 0; k <= longest; ++k) {
                    tried += ro.ordersOfLength[k];
                    winning += ro.winningOfLength[k];
                }
                m.ordersTried = tried;
                e += 0.45f * float(std::log2(double(std::max<int64_t>(1, tried)) /
                                             double(std::max<int64_t>(1, winning))));
                e += 1.0f * float(m.gatesPassed);
                for (int g : drawing.gates) {
                    const Transactions t = model_.gates[size_t(g)].transaction;
                    if (t == Transactions::MUL || t == Transactions::DIV) e += 0.3f;
                }
                // A way that must wind round walls and gates.
                const float straight = glm::length(model_.routes[i].end - model_.routes[i].start);
                const float length = PolylineLength(drawing.path) - drawing.waitLength;
                if (straight > 0) e += 1.5f * std::max(0.0f, length / straight - 1.15f);
            }
            if (m.orderMatters) e += 1.0f;
            if (m.needsRepeat) e += 1.5f;
        }
        effort.push_back(e);
        d.routes.push_back(m);
    }
    d.decoys = int(std::count(useful.begin(), useful.end(), false));
    d.mustCross = false;
    d.mustWait = false;
    for (size_t a = 0; a < result.drawings.size(); ++a) {
        d.mustWait = d.mustWait || result.drawings[a].waitLength > 0;
        for (size_t b = a + 1; b < result.drawings.size(); ++b)
            d.mustCross =
                d.mustCross || PolylinesMeet(result.drawings[a].path, result.drawings[b].path, CROSS_GAP);
    }
    d.nodes = budget_.nodes;
    d.seconds = std::chrono::duration<double>(Clock::now() - budget_.start).count();

    // The score adds what a player must work out: the hardest route whole and the others half (their
    // numbers are worked out the same way, one after the other), and the timing between routes.
    std::sort(effort.begin(), effort.end(), std::greater<float>());
    float score = 0;
    for (size_t i = 0; i < effort.size(); ++i) score += i == 0 ? effort[i] : 0.5f * effort[i];
    if (d.mustCross) score += 1.5f;
    if (d.mustWait) score += 2.5f;
    d.score = score;
}

SolveResult Search::Go() {
    SolveResult result;
    if (model_.routes.empty()) {
        result.status = SolveStatus::NoSolution;
        result.reason = "the level has no route";
        return result;
    }
    orders_.resize(model_.routes.size());
    plans_.resize(model_.routes.size());
    nextOrder_.assign(model_.routes.size(), 0);
    chosen_.assign(model_.routes.size(), nullptr);
    detoured_.resize(model_.routes.size());
    for (size_t i = 0; i < model_.routes.size(); ++i)
        if (!Orders(i, result)) {
            if (result.status != SolveStatus::NoSolution) {
                result.status = SolveStatus::Undecided;
                result.reason = "the search reached its limit while counting gate orders";
            }
            Measure(result);
            return result;
        }
    for (size_t i = 0; i < model_.routes.size(); ++i) {
        MorePlans(i, 1);
        if (plans_[i].empty() && !budget_.Spent()) {
            result.status = SolveStatus::Undecided;
            result.reason =
                "route " + Quoted(model_.routes[i].name) + ": " + std::to_string(orders_[i].winning.size()) +
                " gate orders reach the target, but no drawing through any of them keeps clear of "
                "the walls and other gates";
            Measure(result);
            return result;
        }
    }
    // Three ways of pairing the routes' drawings: keeping apart without crossing, crossing, and one mover
    // waiting for another. The answer is the easiest of what they find, by the score: what a player
    // would find first.
    for (int way = 0; way < 3 && !budget_.Spent(); ++way) {
        std::fill(chosen_.begin(), chosen_.end(), nullptr);
        Pair(0, way >= 1, way >= 2);
    }
    std::stable_sort(candidates_.begin(), candidates_.end(), [](const SolveResult& a, const SolveResult& b) {
        return a.difficulty.score < b.difficulty.score;
    });
    for (SolveResult& candidate : candidates_) {
        if (!prover_) return std::move(candidate);
        if (proofs_ >= PROOF_ATTEMPTS) break;
        ++proofs_;
        std::string why;
        if (prover_(candidate, why)) {
            candidate.proven = true;
            candidate.difficulty.nodes = budget_.nodes;
            candidate.difficulty.seconds =
                std::chrono::duration<double>(Clock::now() - budget_.start).count();
            return std::move(candidate);
        }
        lastProblem_ = "the replay through the frame loop did not win: " + why;
    }
    result.status = SolveStatus::Undecided;
    if (!lastProblem_.empty())
        result.reason = lastProblem_;
    else if (budget_.Spent())
        result.reason = "the search reached its limit (" + std::to_string(budget_.nodes) +
                        " nodes) before it found a drawing";
    else
        result.reason = "no drawings were found in which the movers keep apart";
    Measure(result);
    return result;
}

// ---- [script] ---------------------------------------------------------------------------------------

constexpr int FIRST_FRAME = 5;
constexpr int FRAMES_BETWEEN = 20;
constexpr int FOLLOW_THROUGH_FRAMES = 3;

std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", double(v));
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

} // namespace

SolveResult Solve(const PuzzleModel& model, const SolveLimits& limits, const Prover& prover) {
    return Search(model, limits, prover).Go();
}

std::string SolutionScript(const PuzzleModel& model, const std::vector<RouteDrawing>& drawings) {
    // One key a line, so that a tool may drop the screen's line to play the script at another size.
    std::string s = "{\n  \"screen\": [" + Number(model.screen.x) + ", " + Number(model.screen.y) +
                    "],\n  \"touch\": false,\n  \"events\": [";
    int frame = FIRST_FRAME;
    bool first = true;
    auto event = [&](const char* kind, np::Vec2 p) {
        s += first ? "\n" : ",\n";
        first = false;
        s += "    { \"frame\": " + std::to_string(frame) + ", \"pointer\": \"" + kind + "\", \"world\": [" +
             Number(p.x) + ", " + Number(p.y) + "] }";
    };
    for (size_t r = 0; r < drawings.size(); ++r) {
        const RouteDrawing& d = drawings[r];
        if (d.finger.empty()) continue;
        event("down", d.finger.front());
        for (size_t i = 1; i < d.finger.size(); ++i) {
            ++frame;
            event("move", d.finger[i]);
        }
        // The drawing ended as the finger entered the end pad; it carries on to the pad's middle before
        // it lifts, as a finger does, so that nothing a lift might do can reach the drawing.
        np::Vec2 at = d.finger.back();
        if (r < model.routes.size()) {
            const np::Vec2 end = model.routes[r].end;
            for (int k = 0; k < FOLLOW_THROUGH_FRAMES && glm::length(end - at) > 1e-3f; ++k) {
                at += (end - at) * std::min(1.0f, d.fingerStep / std::max(glm::length(end - at), 1e-6f));
                ++frame;
                event("move", at);
            }
        }
        ++frame;
        event("up", at);
        frame += FRAMES_BETWEEN;
    }
    s += "\n  ]\n}\n";
    return s;
}

} // namespace game::solver
