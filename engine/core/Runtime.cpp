// The frame loop. The order of one frame is listed at the top of Runtime.h; this file follows it.
//
// Sections:
//   [objects]      creation, building, activation bookkeeping
//   [scenes]       the build list and scene loads
//   [destruction]  end-of-frame and timed destruction
//   [routines]
//   [frame]        Step()
#include "engine/core/Runtime.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace np {

namespace {
// The most recently made runtime. Each one remembers the one before it in previous_ and puts it
// back when destroyed, so runtimes nest like a stack.
Runtime* g_current = nullptr;
}

Runtime::Runtime()
    : activeScene_(std::make_unique<Scene>("", -1)),
      keptScene_(std::make_unique<Scene>("KeptAcrossLoads", -1)) {
    previous_ = g_current;
    g_current = this;
}

Runtime::~Runtime() {
    // Objects go before the systems, so that their disable and destroy hooks run while the systems
    // still exist.
    Shutdown();
    systems_.clear();
    if (g_current == this) g_current = previous_;
}

Runtime& Runtime::Get() {
    // Needs a living runtime; Current() is the call that may return null.
    return *g_current;
}
Runtime* Runtime::Current() {
    return g_current;
}

// ---- [objects] ----------------------------------------------------------------------------------

SceneObject& Runtime::CreateObject(std::string name, Transform* parent) {
    // A child joins its parent's scene, which need not be the active one.
    Scene& scene = parent ? parent->Object().GetScene() : *activeScene_;
    objects_.push_back(std::make_unique<SceneObject>(*this, scene, std::move(name)));
    SceneObject& o = *objects_.back();
    o.slot_ = objects_.size() - 1;
    // IndexTag ignores an object whose order is 0, so the number has to be set before that call.
    o.creationOrder_ = nextObject_++;
    IndexTag(o);
    if (parent) {
        o.transform_.parent_ = parent;
        parent->children_.push_back(&o.transform_);
        o.activeInHierarchy_ = parent->Object().ActiveInHierarchy();
    }
    return o;
}

void Runtime::Register(Component& c) {
    c.sequence_ = nextSequence_++;
    c.slot_ = components_.size();
    components_.push_back(&c);
    // The sequence number and slot are given out at once even during a build; only the hooks wait,
    // until the outermost EndBuild.
    if (buildDepth_ > 0) {
        pendingCreate_.push_back(&c);
        return;
    }
    c.created_ = true;
    c.OnCreated();
    Refresh(c);
}

void Runtime::BeginBuild() {
    ++buildDepth_;
}

void Runtime::EndBuild() {
    // Only the outermost call delivers: a depth of 2 drops to 1 and returns, a depth of 1 drops to
    // 0 and goes on. A call without a matching BeginBuild does nothing.
    if (buildDepth_ == 0 || --buildDepth_ > 0) return;
    std::vector<Handle<Component>> batch;
    // The list is taken over first because a hook may run a build of its own, which fills and
    // empties pendingCreate_ again. Handles let the loop pass over components that an earlier hook
    // got rid of.
    batch.swap(pendingCreate_);
    for (const Handle<Component>& h : batch) {
        Component* c = h.Get();
        if (!c || c->created_) continue;
        c->created_ = true;
        // Each component is created and, if active, enabled before the next one gets OnCreated.
        c->OnCreated();
        Refresh(*c);
    }
}

void Runtime::Refresh(Component& c) {
    // The state the component ought to be in. Callers change a flag and then call Refresh, which
    // sends a hook only when this differs from live_, so a repeated call does nothing.
    bool want = c.created_ && c.enabled_ && !c.destroying_ && c.object_->activeInHierarchy_;
    if (want == c.live_) return;
    // Set before any hook runs: a hook that leads back here for the same component finds the
    // change already made and does not send it twice.
    c.live_ = want;
    UpdateHooks(c);
    if (want) {
        // The queued flag keeps a component that goes off and on again before its first frame from
        // entering the queue twice.
        if (!c.firstFrameDone_ && !c.queuedFirstFrame_) {
            c.queuedFirstFrame_ = true;
            firstFrameQueue_.push_back(&c);
        }
        c.OnEnabled();
    } else {
        // Routines are stopped before the hook, so OnDisabled already sees them ended.
        StopRoutines(c);
        c.OnDisabled();
    }
}

void Runtime::RefreshAll(SceneObject& o) {
    // By index: a hook may add a component to this very object.
    for (size_t i = 0; i < o.components_.size(); ++i) Refresh(*o.components_[i]);
}

std::vector<SceneObject*> Runtime::Objects() const {
    // A slot in objects_ can be null, left behind by FreeDestroyed until PackObjects closes the
    // gap, which is why walks over the list test the pointer first.
    std::vector<SceneObject*> out;
    out.reserve(objects_.size());
    for (const auto& o : objects_)
        if (o && !o->destroyed_) out.push_back(o.get());
    return out;
}

std::vector<SceneObject*> Runtime::RootObjects(const Scene& scene) const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (o && !o->destroyed_ && o->scene_ == &scene && !o->transform_.Parent()) out.push_back(o.get());
    return out;
}

namespace {
// The tag every object starts with: most objects keep it, so it stays out of the index (a node per
// object would cost every load and leave) and is found by a walk over the objects instead.
bool IsDefaultTag(std::string_view tag) {
    return tag == "Untagged";
}
} // namespace

// Files the object under its tag in a map keyed by creation order, so a lookup meets the oldest
// object first.
void Runtime::IndexTag(SceneObject& o) {
    if (o.creationOrder_ == 0 || IsDefaultTag(o.tag.str())) return;
    auto it = tagged_.find(o.tag.str());
    if (it == tagged_.end()) it = tagged_.emplace(o.tag.str(), std::map<uint64_t, SceneObject*>{}).first;
    it->second.emplace_hint(it->second.end(), o.creationOrder_, &o); // mostly the newest object
}

// Must run while the object still carries the tag it was filed under, as that tag is the key. A
// tag that loses its last object leaves the index.
void Runtime::Untag(const SceneObject& o) {
    if (o.creationOrder_ == 0 || IsDefaultTag(o.tag.str())) return;
    auto it = tagged_.find(o.tag.str());
    if (it == tagged_.end()) return;
    it->second.erase(o.creationOrder_);
    if (it->second.empty()) tagged_.erase(it);
}

SceneObject* Runtime::FindWithTag(std::string_view tag) const {
    if (IsDefaultTag(tag)) {
        // objects_ is in creation order, as the index is.
        for (const auto& o : objects_)
            if (o && !o->destroyed_ && o->activeInHierarchy_ && o->tag == tag) return o.get();
        return nullptr;
    }
    auto it = tagged_.find(tag);
    if (it == tagged_.end()) return nullptr;
    // The index holds inactive objects too, so activity is tested at each lookup and switching an
    // object on or off needs no reindexing.
    for (const auto& [order, o] : it->second)
        if (!o->destroyed_ && o->activeInHierarchy_) return o;
    return nullptr;
}

std::vector<SceneObject*> Runtime::FindAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    if (IsDefaultTag(tag)) {
        for (const auto& o : objects_)
            if (o && !o->destroyed_ && o->activeInHierarchy_ && o->tag == tag) out.push_back(o.get());
        return out;
    }
    auto it = tagged_.find(tag);
    if (it == tagged_.end()) return out;
    for (const auto& [order, o] : it->second)
        if (!o->destroyed_ && o->activeInHierarchy_) out.push_back(o);
    return out;
}

SceneObject* Runtime::FindObject(std::string_view name) const {
    for (const auto& o : objects_)
        if (o && !o->destroyed_ && o->activeInHierarchy_ && o->name == name) return o.get();
    return nullptr;
}

void Runtime::MoveToScene(SceneObject& o, Scene& scene) {
    o.scene_ = &scene;
    for (Transform* c : o.transform_.Children()) MoveToScene(c->Object(), scene);
}

void Runtime::KeepAcrossLoads(SceneObject& object) {
    // The whole tree moves, from the root down, even when a child was passed. ApplySceneLoad picks
    // what to destroy by comparing with the active scene, so the tree is then left alone.
    MoveToScene(object.GetTransform().Root().Object(), *keptScene_);
}

int Runtime::HookSlot(uint8_t bit) {
    // Maps the bits 1, 2 and 4 to the list positions 0, 1 and 2.
    return bit == Component::PHYSICS_HOOK ? 0 : bit == Component::FRAME_HOOK ? 1 : 2;
}

void Runtime::InsertInOrder(std::vector<Component*>& items, Component* c) {
    // Relies on the list being sorted by sequence: with 3, 7 and 9 present, 8 goes in before 9. A
    // component enabled late thus still runs at its creation place.
    auto at = std::lower_bound(items.begin(), items.end(), c->sequence_,
                               [](const Component* a, uint64_t seq) { return a->sequence_ < seq; });
    items.insert(at, c);
}

// Brings list membership in line with Runs. hookMember_ says whether the component should be
// called, hookListed_ whether a list still holds its pointer; the two differ between a removal and
// the next flush.
void Runtime::UpdateHooks(Component& c) {
    for (uint8_t bit : {Component::PHYSICS_HOOK, Component::FRAME_HOOK, Component::LATE_HOOK}) {
        bool want = c.Runs(bit);
        if (want == bool(c.hookMember_ & bit)) continue;
        if (want) {
            c.hookMember_ |= bit;
            if (c.hookListed_ & bit) continue; // still in the list from before: just counts again
            if (passDepth_ > 0) {
                // Inserting now could move the array that RunPass is reading, so the component
                // waits for FlushHookChanges.
                deferredHookAdds_.push_back(&c); // a pass is walking the lists
            } else {
                InsertInOrder(hookLists_[HookSlot(bit)].items, &c);
                c.hookListed_ |= bit;
            }
        } else {
            // Leaving only clears the bit, which RunPass checks before each call. The pointer
            // stays in the list until the flush, so this works in the middle of a pass.
            c.hookMember_ &= uint8_t(~bit);
            hookLists_[HookSlot(bit)].dirty = true;
        }
    }
}

void Runtime::FlushHookChanges() {
    // With nested passes only the end of the outermost one may change the lists.
    if (passDepth_ > 0) return;
    std::vector<Handle<Component>> adds;
    adds.swap(deferredHookAdds_);
    // A component can be queued more than once, for instance for two hooks; the listed bit makes
    // the repeat harmless. One that was switched off again meanwhile has no member bit and is not
    // added.
    for (const auto& h : adds) {
        Component* c = h.Get();
        if (!c) continue;
        for (uint8_t bit : {Component::PHYSICS_HOOK, Component::FRAME_HOOK, Component::LATE_HOOK}) {
            if ((c->hookMember_ & bit) && !(c->hookListed_ & bit)) {
                InsertInOrder(hookLists_[HookSlot(bit)].items, c);
                c->hookListed_ |= bit;
            }
        }
    }
    for (uint8_t bit : {Component::PHYSICS_HOOK, Component::FRAME_HOOK, Component::LATE_HOOK}) {
        HookList& list = hookLists_[HookSlot(bit)];
        if (!list.dirty) continue;
        list.dirty = false;
        // Clears the listed bit as it drops the pointer, so that a later UpdateHooks knows it has
        // to insert the component again.
        auto gone = [bit](Component* c) {
            if (c->hookMember_ & bit) return false;
            c->hookListed_ &= uint8_t(~bit);
            return true;
        };
        list.items.erase(std::remove_if(list.items.begin(), list.items.end(), gone), list.items.end());
    }
}

template <uint8_t Bit, class Call>
void Runtime::RunPass(Call call) {
    ++passDepth_;
    // Additions wait until the pass is over, so the list neither grows nor moves while it is walked.
    Component* const* items = hookLists_[HookSlot(Bit)].items.data();
    const size_t count = hookLists_[HookSlot(Bit)].items.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = items[i];
        // Skips a component that an earlier call in this same pass switched off.
        if (!(c->hookMember_ & Bit)) continue;
        call(c);
        // The base hook has just reported itself unused. The component leaves after this one call,
        // and since Runs now stays false for the bit, UpdateHooks will not bring it back.
        if (c->unusedHooks_ & Bit) {
            c->hookMember_ &= uint8_t(~Bit);
            hookLists_[HookSlot(Bit)].dirty = true;
        }
    }
    --passDepth_;
    FlushHookChanges();
}

// ---- [scenes] -----------------------------------------------------------------------------------

void Runtime::SetBuildList(std::vector<SceneEntry> entries) {
    buildList_ = std::move(entries);
}

int Runtime::AddScene(SceneEntry entry) {
    buildList_.push_back(std::move(entry));
    return int(buildList_.size()) - 1;
}

const SceneEntry* Runtime::BuildEntry(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= int(buildList_.size())) return nullptr;
    return &buildList_[size_t(buildIndex)];
}

bool Runtime::LoadScene(int buildIndex) {
    if (!BuildEntry(buildIndex)) {
        Log::Error("Cannot load scene with build index " + std::to_string(buildIndex) +
                   ": the build list has " + std::to_string(buildList_.size()) + " scenes");
        return false;
    }
    // Only noted here; the next Step applies it. A second request before then replaces the first.
    pendingLoad_ = buildIndex;
    return true;
}

void Runtime::ApplySceneLoad() {
    int index = pendingLoad_;
    // Cleared before any hook or build runs, so a LoadScene call made by one of them is kept for
    // the next Step.
    pendingLoad_ = -1;
    // A copy: a build may add scenes to the list, which would move the entry under its own call.
    const SceneEntry entry = buildList_[size_t(index)];

    // The old scene goes first, whole: every disable hook, then every destroy hook.
    std::vector<SceneObject*> old;
    for (const auto& o : objects_)
        if (o && !o->destroyed_ && o->scene_ == activeScene_.get()) old.push_back(o.get());
    DisableAndDestroyHooks(old);
    FreeDestroyed();
    // The old Scene lives until this function returns, so systems can still look at it in
    // SceneUnloaded.
    std::unique_ptr<Scene> previous = std::move(activeScene_);
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->SceneUnloaded(*previous);

    activeScene_ = std::make_unique<Scene>(entry.name, index);
    activeScene_->loadNumber_ = ++loadCounter_;

    BeginBuild();
    sceneLoadError_.clear();
    try {
        entry.build(*this);
    } catch (const std::exception& e) {
        sceneLoadError_ = "Scene \"" + entry.name + "\" could not be loaded: " + e.what();
        Log::Error(sceneLoadError_);
        // Nothing of a refused scene stays: its objects never got a hook, so they just go.
        for (const auto& o : objects_)
            if (o && o->scene_ == activeScene_.get() && !o->destroyed_) MarkDestroyed(*o);
        // The build may also have added components to objects outside this scene, such as kept
        // ones. Those objects live on and lose just these components.
        for (const Handle<Component>& h : pendingCreate_)
            if (h && !h->destroying_) {
                h->destroying_ = true;
                freeingComponents_.push_back(h.Get());
            }
        pendingCreate_.clear();
        // MarkDestroyed does not set this flag, and without it FreeDestroyed would return at once.
        freeNeeded_ = true;
        FreeDestroyed();
    }
    // After a refused scene the pending list is empty, so this only lowers the build depth.
    EndBuild();
    if (designerMode) {
        // The components are gathered as handles first, because an arranging hook may add or
        // destroy some while the loop runs.
        std::vector<Handle<Component>> scene;
        for (Component* c : components_)
            if (c && &c->object_->GetScene() == activeScene_.get()) scene.push_back(c);
        for (const auto& h : scene)
            if (Component* c = h.Get()) c->OnDesignerArrange();
    }
}

// ---- [destruction] ------------------------------------------------------------------------------

void Runtime::Destroy(SceneObject& object, float delaySeconds) {
    if (object.destroyed_) return;
    if (delaySeconds > 0) {
        // The due time is on the scaled clock, so a time scale of 0 holds the countdown.
        timedDestroy_.push_back({&object, time.time + delaySeconds});
        return;
    }
    // The object stays usable for the rest of the frame; ProcessDestruction takes it at the end of
    // Step. Asking twice is harmless, since the second request finds it gone or marked destroyed.
    object.destroyRequested_ = true;
    pendingDestroy_.push_back(&object);
}

void Runtime::Destroy(Component& component) {
    if (component.destroying_) return;
    pendingComponentDestroy_.push_back(&component);
}

void Runtime::MarkDestroying(SceneObject& o) {
    o.destroyRequested_ = true;
    for (auto& c : o.components_) c->destroying_ = true;
    for (Transform* child : o.transform_.Children()) MarkDestroying(child->Object());
}

static void CollectTree(SceneObject& o, std::vector<SceneObject*>& out) {
    out.push_back(&o);
    for (Transform* child : o.GetTransform().Children()) CollectTree(child->Object(), out);
}

// Works in three passes over the batch: mark everything, send the disable hooks, then send the
// destroy hooks. No OnDestroyed in the batch therefore comes before the disable hooks of its other
// objects.
void Runtime::DisableAndDestroyHooks(const std::vector<SceneObject*>& objects) {
    std::vector<Handle<SceneObject>> handles(objects.begin(), objects.end());
    // Marking makes Refresh want each component off, so RefreshAll below sends OnDisabled to
    // exactly those that are live.
    for (SceneObject* o : objects) MarkDestroying(*o);
    for (const auto& h : handles)
        if (SceneObject* o = h.Get()) RefreshAll(*o);
    for (const auto& h : handles) {
        SceneObject* o = h.Get();
        if (!o || o->destroyed_) continue;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            // A component still waiting for its build to end never had OnCreated, so it gets no
            // OnDestroyed either.
            if (c.created_) c.OnDestroyed();
        }
        MarkDestroyed(*o);
    }
    freeNeeded_ = true;
}

void Runtime::MarkDestroyed(SceneObject& o) {
    // Only flagged and listed; the memory stays until FreeDestroyed, so pointers held during the
    // hooks remain readable.
    o.destroyed_ = true;
    freeing_.push_back(&o);
}

void Runtime::DestroyNow(SceneObject& o) {
    if (o.destroyed_) return;
    std::vector<SceneObject*> tree;
    CollectTree(o, tree);
    DisableAndDestroyHooks(tree);
}

void Runtime::DestroyComponentNow(Component& c) {
    if (c.destroying_) return;
    // Set before Refresh, which then turns a live component off, and it also stops a second
    // request from sending OnDestroyed again.
    c.destroying_ = true;
    freeingComponents_.push_back(&c);
    Refresh(c);
    if (c.created_) c.OnDestroyed();
    freeNeeded_ = true;
}

// Touches only what goes (and, now and then, packs the lists): freeing one object of a large world costs
// what freeing it in a small one does. A batch that is a good part of the world (a scene that goes) is
// swept out in one pass over the lists instead, in their order, which costs less than as many
// scattered visits.
void Runtime::FreeDestroyed() {
    if (!freeNeeded_) return;
    freeNeeded_ = false;
    // Destroyed components left every hook list when they were disabled; drop them before the memory goes.
    FlushHookChanges();
    std::vector<SceneObject*> objects;
    objects.swap(freeing_);
    std::vector<Component*> alone;
    alone.swap(freeingComponents_);
    // Sweeps when at least an eighth of the objects go: 10 out of 80 are swept, 10 out of 81 are
    // removed one by one.
    const bool sweep = objects.size() * 8 >= objects_.size() - objectHoles_;
    if (sweep) {
        for (Component*& c : components_)
            if (c && (c->destroying_ || c->object_->destroyed_)) c = nullptr;
        PackComponents();
    } else {
        // A component can be reached twice, through its destroyed object and through its own
        // request. The second visit finds the slot empty, so the hole is counted once.
        auto leave = [this](Component* c) {
            if (c->slot_ < components_.size() && components_[c->slot_] == c) {
                components_[c->slot_] = nullptr;
                ++componentHoles_;
            }
        };
        for (SceneObject* o : objects)
            for (const auto& c : o->components_) leave(c.get());
        for (Component* c : alone) leave(c);
    }
    // The objects that keep living but lose components, each once: their components go here, after
    // which none of them may be read again.
    std::vector<SceneObject*> losing;
    // A component whose object is destroyed too goes with that object and needs no separate
    // removal.
    for (Component* c : alone)
        if (!c->object_->destroyed_) losing.push_back(c->object_);
    std::sort(losing.begin(), losing.end());
    losing.erase(std::unique(losing.begin(), losing.end()), losing.end());
    for (SceneObject* o : losing) {
        auto& comps = o->components_;
        comps.erase(std::remove_if(comps.begin(), comps.end(), [](const auto& c) { return c->destroying_; }),
                    comps.end());
    }
    // Unlink from a parent that survives; the rest of the tree goes with it. All are unlinked before
    // any is freed, since a child asks whether its parent goes.
    for (SceneObject* o : objects) {
        Transform* parent = o->transform_.Parent();
        if (parent && !parent->Object().destroyed_) o->transform_.DetachFromParent();
    }
    if (sweep) {
        for (auto& o : objects_)
            if (o && o->destroyed_) o.reset();
        PackObjects();
    } else {
        for (SceneObject* o : objects) {
            const size_t slot = o->slot_;
            if (slot < objects_.size() && objects_[slot].get() == o) {
                objects_[slot].reset();
                ++objectHoles_;
            }
        }
    }
    Pack();
}

void Runtime::Pack() {
    constexpr size_t FEW = 64; // holes below this many stay
    // Packing waits until holes also outnumber the remaining entries: a list of 100 is packed at
    // 65 holes, one of 200 at 101.
    if (objectHoles_ > FEW && objectHoles_ * 2 > objects_.size()) PackObjects();
    if (componentHoles_ > FEW && componentHoles_ * 2 > components_.size()) PackComponents();
}

void Runtime::PackObjects() {
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    // Slots must follow the new positions, because FreeDestroyed finds an entry by its slot.
    // Removal keeps the order, so the list stays in creation order for the lookups.
    for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->slot_ = i;
    objectHoles_ = 0;
}

void Runtime::PackComponents() {
    components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->slot_ = i;
    componentHoles_ = 0;
}

void Runtime::ProcessDestruction() {
    for (auto& t : timedDestroy_) {
        if (t.due <= time.time) {
            // Without a delay this adds to pendingDestroy_, so a due object goes in the rounds
            // below. The reset handle marks the entry for erasing.
            if (SceneObject* o = t.object.Get()) Destroy(*o);
            t.object.Reset();
        }
    }
    timedDestroy_.erase(std::remove_if(timedDestroy_.begin(), timedDestroy_.end(),
                                       [](const Timed& t) { return !t.object.WasSet(); }),
                        timedDestroy_.end());

    // Destroy hooks may ask for more destruction; keep going until the requests run out.
    for (int round = 0; round < 64 && (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty());
         ++round) {
        // Requests from hooks land in the emptied lists and are met later in this round or in the
        // next. After 64 rounds the remainder waits for the next call, so hooks that keep asking
        // cannot hold up the frame for ever.
        std::vector<Handle<Component>> comps;
        comps.swap(pendingComponentDestroy_);
        for (const auto& h : comps)
            if (Component* c = h.Get()) DestroyComponentNow(*c);
        std::vector<Handle<SceneObject>> objs;
        objs.swap(pendingDestroy_);
        for (const auto& h : objs)
            if (SceneObject* o = h.Get()) DestroyNow(*o);
    }
    FreeDestroyed();
}

void Runtime::Shutdown() {
    pendingLoad_ = -1;
    std::vector<SceneObject*> all;
    for (const auto& o : objects_)
        if (o && !o->destroyed_) all.push_back(o.get());
    DisableAndDestroyHooks(all);
    freeNeeded_ = true;
    FreeDestroyed();
    // Cleared after the hooks have run, since they may have added requests, routines or queue
    // entries.
    pendingDestroy_.clear();
    pendingComponentDestroy_.clear();
    timedDestroy_.clear();
    routines_.clear();
    firstFrameQueue_.clear();
}

// ---- [routines] ---------------------------------------------------------------------------------

RoutineId Runtime::StartRoutine(Component& owner, RoutineFn step) {
    RoutineId id = nextRoutine_++;
    if (!owner.live_) return id; // a routine cannot outlive an owner that is already off
    // The first step runs inside this call. If it finishes, or switches its owner off, nothing is
    // listed and the returned id matches no routine.
    Wait w = step();
    if (w.done || !owner.live_) return id;
    // The frame number makes even a wait of 0 seconds last until the next frame.
    routines_.push_back({id, &owner, std::move(step), time.time + w.seconds, time.frameCount + 1, false});
    return id;
}

void Runtime::StopRoutine(RoutineId id) {
    // Only marked, because this may be called from a step while RunRoutines walks the list; the
    // entry is erased at the end of that walk.
    for (Routine& r : routines_)
        if (r.id == id) r.dead = true;
}

void Runtime::StopRoutines(const Component& owner) {
    Handle<Component> h(const_cast<Component*>(&owner));
    for (Routine& r : routines_)
        if (r.owner == h) r.dead = true;
}

size_t Runtime::RoutineCount() const {
    size_t n = 0;
    for (const Routine& r : routines_) n += !r.dead;
    return n;
}

void Runtime::RunRoutines() {
    // Fixed in advance, so routines started by a step are not visited until the next frame.
    size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        if (routines_[i].dead) continue;
        Component* owner = routines_[i].owner.Get();
        if (!owner || !owner->live_) {
            routines_[i].dead = true;
            continue;
        }
        // Both limits must be met: a wait of 0.5 set at time 2.0 in frame 100 resumes in the first
        // frame from 101 on whose time is at least 2.5.
        if (time.frameCount < routines_[i].resumeFrame || time.time < routines_[i].resumeAt) continue;
        // The step may start routines (growing the list), so it runs from a local.
        RoutineFn step = std::move(routines_[i].step);
        Wait w = step();
        // Looked up again after the call, as a grown list may have moved. A routine that stopped
        // itself stays dead, because nothing below clears the mark.
        Routine& r = routines_[i];
        r.step = std::move(step);
        if (w.done) {
            r.dead = true;
        } else {
            r.resumeAt = time.time + w.seconds;
            r.resumeFrame = time.frameCount + 1;
        }
    }
    routines_.erase(
        std::remove_if(routines_.begin(), routines_.end(), [](const Routine& r) { return r.dead; }),
        routines_.end());
}

// ---- [frame] ------------------------------------------------------------------------------------

void Runtime::RunFirstFrames() {
    std::vector<Handle<Component>> queue;
    // Components enabled by these hooks enter the emptied queue and get their first frame in the
    // next Step.
    queue.swap(firstFrameQueue_);
    for (const auto& h : queue) {
        Component* c = h.Get();
        if (!c) continue;
        // Cleared even when the component is off now, so that Refresh can queue it again once it
        // comes back.
        c->queuedFirstFrame_ = false;
        if (c->live_ && !c->firstFrameDone_) {
            // Runs requires this flag, so it is set before UpdateHooks. The component then joins
            // the physics and frame passes of this same frame.
            c->firstFrameDone_ = true;
            UpdateHooks(*c);
            c->OnFirstFrame();
        }
    }
}

void Runtime::Step(float unscaledDelta, bool render) {
    if (!(unscaledDelta >= 0)) unscaledDelta = 0; // NaN or negative: the clock does not run back
    time.unscaledDeltaTime = unscaledDelta;
    // A long frame is cut to MAX_DELTA before scaling, and a negative scale counts as 0.
    // unscaledTime below takes the full delta.
    time.deltaTime = std::min(unscaledDelta, Time::MAX_DELTA) * std::max(time.timeScale, 0.0f);
    time.unscaledTime += unscaledDelta;
    time.time += time.deltaTime;
    ++time.frameCount;

    // 1.
    if (pendingLoad_ >= 0) ApplySceneLoad();
    // 2.
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->ReadInput();
    // 3.
    RunFirstFrames();
    // 4.
    physicsAccumulator_ += time.deltaTime;
    const float frameDelta = time.deltaTime;
    // Runs as many fixed steps as the saved time covers: 0.05 with a step of 0.02 gives two and
    // carries 0.01 over. The small slack stops rounding from delaying a step that is just due, and
    // a fixed step of 0 or less runs none instead of looping for ever.
    while (time.fixedDeltaTime > 0 && physicsAccumulator_ + 1e-6f >= time.fixedDeltaTime) {
        physicsAccumulator_ -= time.fixedDeltaTime;
        time.inPhysicsStep = true;
        // Code that reads deltaTime during the step sees the fixed length; the frame's own value
        // is put back afterwards.
        time.deltaTime = time.fixedDeltaTime;
        RunPass<Component::PHYSICS_HOOK>([](Component* c) { c->OnPhysicsStep(); });
        for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->PhysicsStep(time.fixedDeltaTime);
        time.fixedTime += time.fixedDeltaTime;
        time.inPhysicsStep = false;
        time.deltaTime = frameDelta;
    }
    // The slack can let a step take slightly more than was saved, and that tiny debt is dropped
    // here.
    if (physicsAccumulator_ < 0) physicsAccumulator_ = 0;
    // 5.
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->PointerEvents();
    // 6.
    RunPass<Component::FRAME_HOOK>([](Component* c) { c->OnFrame(); });
    // 7.
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->AfterFrameHooks();
    RunRoutines();
    // 8.
    RunPass<Component::LATE_HOOK>([](Component* c) { c->OnLateFrame(); });
    // 9.
    if (render)
        for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->Render();
    // 10.
    ProcessDestruction();
}

} // namespace np
