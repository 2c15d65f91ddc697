/*
 * Every hook goes through Note, which writes "id:hook" and then runs the callback set for that
 * hook, if it has one. Recorders sharing a journal thus leave one sequence in call order.
 */
#pragma once
// A component that writes every hook it receives into a shared journal, for tests of hook order.
#include "engine/core/Runtime.h"

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

using Journal = std::vector<std::string>;

class Recorder : public np::Component {
  public:
    // Keeps only a pointer to the journal, which must outlive the component, its destroyed hook
    // included.
    Recorder(Journal& journal, std::string id) : journal_(&journal), id_(std::move(id)) {}

    std::function<void(Recorder&)> onCreated, onFirstFrame, onFrame, onDisabled, onDestroyed;

  protected:
    void OnCreated() override { Note("created", onCreated); }
    void OnEnabled() override { Note("enabled"); }
    void OnFirstFrame() override { Note("first", onFirstFrame); }
    void OnPhysicsStep() override { Note("physics"); }
    void OnFrame() override { Note("frame", onFrame); }
    void OnLateFrame() override { Note("late"); }
    void OnDisabled() override { Note("disabled", onDisabled); }
    void OnDestroyed() override { Note("destroyed", onDestroyed); }

  private:
    void Note(const char* hook, const std::function<void(Recorder&)>& then = {}) {
        // Written before the callback runs, so hooks that the callback sets off appear after this
        // entry.
        journal_->push_back(id_ + ":" + hook);
        if (then) then(*this);
    }
    Journal* journal_;
    std::string id_;
};

} // namespace testing_support
