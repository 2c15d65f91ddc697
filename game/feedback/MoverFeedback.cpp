#include "game/feedback/MoverFeedback.h"

#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "game/feedback/Cues.h"
#include "game/puzzle/Gate.h"
#include "game/puzzle/Wall.h"


namespace game {

namespace {
const char* GateCue(Transactions t) {
    switch (t) {
    case Transactions::ADD:
        return cue::GATE_ADD;
    case Transactions::DEC:
        return cue::GATE_SUB;
    case Transactions::MUL:
        return cue::GATE_MUL;
    case Transactions::DIV:
        return cue::GATE_DIV;
    }
    return cue::GATE_ADD; // an operation outside the four bounces like ADD's gate
}
} // namespace

void MoverFeedback::OnTriggerEntered(np::Collider& other) {
    np::SceneObject& o = other.Object();
    np::Runtime& rt = Object().GetRuntime();
    if (const Gate* gate = o.GetComponent<Gate>()) PlayCue(rt, GateCue(gate->transaction));
    if (o.GetComponent<Wall>()) {
        PlayCue(rt, cue::WALL);
        Vibrate(rt, buzz::WALL);
    }
}

} // namespace game
