/*
 * Works out per layer which state is playing and how far its clock has run, then turns that into
 * one pose for the visual. SetBool and the end of a hold lead to FollowBools, which chooses states
 * by their conditions and passes over held layers; Play sets a layer directly and holds it.
 * OnCreated prepares the bool values, the rest transform and the first choice of states. After
 * that each late frame advances the clocks, ends holds that have run out, and writes rest plus
 * pose to the visual, replacing whatever local position and rotation it had.
 */
#include "engine/render/AnimationController.h"

#include "engine/assets/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <algorithm>
#include <cmath>

namespace np {

namespace {
constexpr float HALF_TURN = 3.14159265358979f; // radians
}

const RecordLayout& AnimationState::Layout() {
    static const RecordLayout layout = LayoutOf<AnimationState>()
                                           .Field("name", &AnimationState::name)
                                           .Field("layer", &AnimationState::layer)
                                           .Field("whenTrue", &AnimationState::whenTrue)
                                           .Field("whenFalse", &AnimationState::whenFalse)
                                           .Field("playedOnly", &AnimationState::playedOnly)
                                           .Field("length", &AnimationState::length)
                                           .Field("bobHeight", &AnimationState::bobHeight)
                                           .Field("bobRate", &AnimationState::bobRate)
                                           .Field("lean", &AnimationState::lean)
                                           .Field("offset", &AnimationState::offset);
    return layout;
}

std::string AnimationController::Where() const {
    return "AnimationController on \"" + Object().Path() + "\"";
}

// With duplicate names the first entry is the one found, so later ones can never be set or read.
int AnimationController::ParameterIndex(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i] == name) return int(i);
    return -1;
}

bool AnimationController::SetBool(std::string_view name, bool value) {
    const int i = ParameterIndex(name);
    if (i < 0) {
        Log::Warning(Where() + ": no bool parameter \"" + std::string(name) + "\"");
        return false;
    }
    // Covers a parameter list that has grown since the values were sized: values already set stay,
    // new ones start false. OnCreated clears them all, so a value set before it does not last.
    if (values_.size() < parameters.size()) values_.resize(parameters.size(), 0);
    values_[size_t(i)] = value ? 1 : 0;
    FollowBools();
    return true;
}

// An undeclared name reads as false without a warning. In Matches it therefore blocks a state that
// lists it in whenTrue and never blocks one that lists it in whenFalse.
bool AnimationController::GetBool(std::string_view name) const {
    const int i = ParameterIndex(name);
    return i >= 0 && size_t(i) < values_.size() && values_[size_t(i)] != 0;
}

bool AnimationController::Matches(const AnimationState& state) const {
    for (const std::string& b : state.whenTrue)
        if (!GetBool(b)) return false;
    for (const std::string& b : state.whenFalse)
        if (GetBool(b)) return false;
    return true;
}

// Creates the layer on first use, in no state. The reference points into layers_, so a later call
// that adds another layer can leave it dangling.
AnimationController::Layer& AnimationController::LayerOf(int32_t layer) {
    for (Layer& l : layers_)
        if (l.layer == layer) return l;
    layers_.push_back({layer, -1, false, 0});
    return layers_.back();
}

const AnimationController::Layer* AnimationController::FindLayer(int32_t layer) const {
    for (const Layer& l : layers_)
        if (l.layer == layer) return &l;
    return nullptr;
}

void AnimationController::FollowBools() {
    // Every layer must exist before the loop below, which holds references into layers_ and so
    // cannot let it grow.
    for (const AnimationState& s : states) LayerOf(s.layer);
    for (Layer& l : layers_) {
        if (l.held) continue;
        int next = -1;
        for (size_t i = 0; i < states.size() && next < 0; ++i)
            if (states[i].layer == l.layer && !states[i].playedOnly && Matches(states[i])) next = int(i);
        // The clock restarts only on a real change, so setting a bool to the value it already has
        // does not make the bob jump. When nothing matches, next stays -1 and the layer adds
        // nothing to the pose.
        if (next != l.state) {
            l.state = next;
            l.clock = 0;
        }
    }
}

// Playing the state a layer is already in starts it again from zero. A failed call leaves the
// layer as it was.
bool AnimationController::Play(std::string_view state, int32_t layer) {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name != state || states[i].layer != layer) continue;
        Layer& l = LayerOf(layer);
        l.state = int(i);
        l.held = true;
        l.clock = 0;
        return true;
    }
    Log::Warning(Where() + ": no state \"" + std::string(state) + "\" on layer " + std::to_string(layer));
    return false;
}

std::string_view AnimationController::CurrentState(int32_t layer) const {
    const Layer* l = FindLayer(layer);
    // The index was stored earlier, so it is checked again in case states has become shorter
    // since. The view returned refers to the state's own name and lasts only as long as that
    // string is unchanged.
    if (!l || l->state < 0 || size_t(l->state) >= states.size()) return {};
    return states[size_t(l->state)].name;
}

AnimationPose AnimationController::CurrentPose() const {
    AnimationPose pose;
    for (const Layer& l : layers_) {
        if (l.state < 0 || size_t(l.state) >= states.size()) continue;
        const AnimationState& s = states[size_t(l.state)];
        // |sin| repeats every half turn, which makes one bounce per 1/bobRate seconds. With
        // bobRate 2 and bobHeight 0.1, a clock of 0.25 gives sin(pi/2), the full 0.1, and 0.5 is
        // back at the ground.
        const float bob = s.bobHeight * std::fabs(std::sin(HALF_TURN * s.bobRate * l.clock));
        pose.offset += s.offset + Vec3(0, bob, 0);
        pose.lean += s.lean;
    }
    return pose;
}

void AnimationController::OnCreated() {
    values_.assign(parameters.size(), 0);
    for (const AnimationState& s : states) {
        for (const auto* list : {&s.whenTrue, &s.whenFalse})
            for (const std::string& b : *list)
                if (ParameterIndex(b) < 0)
                    Log::Error(Where() + ": state \"" + s.name + "\" names the bool \"" + b +
                               "\", which is not one of its parameters");
    }
    if (Transform* v = visual.Get()) {
        restPosition_ = v->LocalPosition();
        restRotation_ = v->LocalRotation();
        restKnown_ = true;
    }
    FollowBools();
}

void AnimationController::OnLateFrame() {
    // A stalled or reversed clock would hold a played state for ever; the speed only ever hastens it.
    const float rate = std::isfinite(speed) ? std::max(speed, 0.0f) : 0.0f;
    const float dt = Object().GetRuntime().time.deltaTime * rate;
    bool released = false;
    for (Layer& l : layers_) {
        // Advanced before the check, so a hold ends in the first frame that reaches its length:
        // with length 0.5 and steps of 0.2 that is the third, at 0.6.
        l.clock += dt;
        if (l.held && l.state >= 0 && size_t(l.state) < states.size()) {
            const float length = states[size_t(l.state)].length;
            if (length > 0 && l.clock >= length) {
                l.held = false;
                released = true;
            }
        }
    }
    // Done once after the loop, because FollowBools may add to layers_ and would upset the
    // iteration above.
    if (released) FollowBools();

    Transform* v = visual.Get();
    if (!v) return;
    // The visual may not have been there in OnCreated. Its rest must be read before the first pose
    // is written, or that pose would become part of it.
    if (!restKnown_) {
        restPosition_ = v->LocalPosition();
        restRotation_ = v->LocalRotation();
        restKnown_ = true;
    }
    const AnimationPose pose = CurrentPose();
    v->SetLocalPosition(restPosition_ + pose.offset);
    // Starting from the rest values each time keeps poses from piling up over frames. The lean is
    // multiplied on the right, so it turns about the visual's own x axis as it rests.
    v->SetLocalRotation(restRotation_ * Euler(pose.lean, 0, 0));
}

void RegisterAnimationComponents(ComponentRegistry& r) {
    r.Component<AnimationController>("AnimationController")
        .Field("parameters", &AnimationController::parameters)
        .Field("states", &AnimationController::states)
        .Field("visual", &AnimationController::visual)
        .Field("speed", &AnimationController::speed)
        .Call<&AnimationController::SetSpeed>("SetSpeed");
}

} // namespace np
