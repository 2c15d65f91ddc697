#include "game/util/Test.h"

#include "engine/assets/Registry.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"

#include <memory>
#include <string>

namespace game {

namespace {
// The log texts hold U+FFFD where letters were lost before they reached us; they are kept as they are,
// since what reads the device log looks for these exact lines.
constexpr const char* STARTED = "i\xEF\xBF\xBDlem ba\xEF\xBF\xBDlad\xEF\xBF\xBD";
constexpr const char* FINISHED = "i\xEF\xBF\xBDlem bitti";

// One GetBack run: what its two sequence callbacks share.
struct Run {
    Test::Callback callback;
    np::Sequence sequence;
};
} // namespace

void Test::OnFirstFrame() {
    // The sequence may outlive this component: call back through a handle.
    np::Handle<Test> self(this);
    GetBack([self](int32_t val) {
        if (Test* t = self.Get()) t->MyCallBackCracher(val);
    });
}

void Test::GetBack(Callback callback) {
    np::Log::Info(STARTED);
    auto run = std::make_shared<Run>();
    run->callback = std::move(callback);
    run->sequence = np::tween::NewSequence();
    run->sequence.AppendInterval(2).AppendCallback([run] {
        if (run->callback) run->callback(5);
    });
    // The record holds only the sequence's handle (a small value), so it goes with the sequence's
    // callbacks when the sequence ends.
    run->sequence.WhenUpdated([run] {
        if (run->callback) run->callback(int32_t(run->sequence.TimeScale()));
    });
}

void Test::MyCallBackCracher(int32_t a) {
    np::Log::Info(FINISHED + std::to_string(a));
}

void Test::Register(np::ComponentRegistry& r) {
    r.Component<Test>("Test").Call<&Test::MyCallBackCracher>("MyCallBackCracher");
}

} // namespace game
