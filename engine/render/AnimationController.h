#pragma once
// The animation controller: what a character plays, worked out from named bool parameters and from
// states played by name, and shown by moving a child "visual" object (the one that carries the
// character's renderers) so that the renderers draw it bobbing, leaning or in a carried pose.
//
// The description is designer data on the component: the bool parameters, and the states. A state
// sits on a layer; on each layer the controller is in at most one state. A state that is not
// `playedOnly` is entered when every bool of `whenTrue` is true and every bool of `whenFalse` is false:
// on each layer the first such state in the list wins, and a state with no conditions is thus the
// layer's fallback. A state started with Play() holds its layer, whatever the bools say, for `length`
// seconds of its own time (at playback speed 1), or until the next Play() when its length is 0; then the
// layer follows its bools again.
//
// What a state shows: the visual is raised by bobHeight x |sin|, bobRate bounces a second (a walking
// step), leaned forward by `lean` degrees about its local x axis and moved by `offset`. The poses of all
// layers add up. Playback speed scales the state clocks, so a faster playback bobs faster.
//
//   SetBool(name, value) / GetBool(name)   a bool parameter (an undeclared name is refused with a warning)
//   Play(state, layer)                     play a state of that layer at once (unknown: a warning)
//   SetSpeed(s) / Speed()                  the playback speed of the whole controller
//   CurrentState(layer)                    the state a layer is in ("" for none)
//   CurrentPose()                          the summed pose of this moment
//   RegisterAnimationComponents(r)         the controller, for scene files
#include "engine/assets/Fields.h"
#include "engine/assets/References.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace np {

class ComponentRegistry;

struct AnimationState {
    std::string name;
    int32_t layer = 0;
    std::vector<std::string> whenTrue;
    std::vector<std::string> whenFalse;
    bool playedOnly = false; // entered only through Play()
    float length = 0;        // seconds at speed 1 that a played state holds its layer; 0: until replaced
    float bobHeight = 0;     // world units
    float bobRate = 0;       // bounces per second at speed 1
    float lean = 0;          // degrees forward, about the visual's local x axis
    Vec3 offset{0};          // added to the visual's resting local position

    static const RecordLayout& Layout();
};

struct AnimationPose {
    Vec3 offset{0}; // from the visual's resting local position, bob included
    float lean = 0; // degrees about local x
};

class AnimationController : public Component {
  public:
    std::vector<std::string> parameters; // the bool parameters, all false at the start
    std::vector<AnimationState> states;
    TransformRef visual; // the object the pose moves; none: the pose is only worked out
    float speed = 1;

    bool SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    bool Play(std::string_view state, int32_t layer = 0);
    void SetSpeed(float playbackSpeed) { speed = playbackSpeed; }
    float Speed() const { return speed; }
    std::string_view CurrentState(int32_t layer = 0) const;
    AnimationPose CurrentPose() const;

  protected:
    void OnCreated() override;
    void OnLateFrame() override;

  private:
    struct Layer {
        int32_t layer = 0;
        int state = -1;    // index into states, -1 for none
        bool held = false; // a played state holds the layer
        float clock = 0;   // seconds of the state's own time
    };
    int ParameterIndex(std::string_view name) const;
    bool Matches(const AnimationState& state) const;
    Layer& LayerOf(int32_t layer);
    const Layer* FindLayer(int32_t layer) const;
    void FollowBools();
    std::string Where() const;

    std::vector<char> values_; // one per parameter
    std::vector<Layer> layers_;
    Vec3 restPosition_{0};
    Quat restRotation_{1, 0, 0, 0};
    bool restKnown_ = false;
};

void RegisterAnimationComponents(ComponentRegistry& registry);

} // namespace np
