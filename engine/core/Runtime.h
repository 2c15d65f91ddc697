#pragma once
// The Runtime owns the scene objects, the scenes, time, the random generator, routines and the engine
// systems (input, physics, tweens, rendering), and runs one frame in this fixed order:
//
//   1. a scene load requested during the last frame takes effect: the old scene's objects are disabled
//      and destroyed, the new scene is built whole, then each component gets OnCreated and, when
//      active and enabled, OnEnabled, in build order
//   2. systems read this frame's input
//   3. OnFirstFrame, once, for every active and enabled component that has not had it, in creation
//      order (a component created during a frame gets it at the start of the next one)
//   4. physics steps: scaled time accumulates; per fixed step every OnPhysicsStep, then the systems'
//      physics step (bodies move, contacts are delivered)
//   5. systems deliver pointer events on colliders
//   6. OnFrame of every active and enabled component
//   7. systems advance after the frame hooks (tweens); routines whose wait is over resume
//   8. OnLateFrame
//   9. systems render (when asked to)
//  10. destruction requested during the frame takes effect (OnDisabled, OnDestroyed, memory freed), and
//      timed destructions whose time has come
//
// Nothing runs on another thread. Handles (Handle.h) keep references safe across destruction.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace np {

// An engine service that takes part in the frame (input, physics, tweens, rendering).
class FrameSystem {
  public:
    virtual ~FrameSystem() = default;
    virtual void ReadInput() {}                 // step 2
    virtual void PhysicsStep(float /*dt*/) {}   // step 4, after the components' physics hooks
    virtual void PointerEvents() {}             // step 5
    virtual void AfterFrameHooks() {}           // step 7
    virtual void Render() {}                    // step 9
    virtual void SceneUnloaded(const Scene&) {} // step 1, after the old scene's objects are gone
};

// What a routine asks for when it pauses.
struct Wait {
    float seconds = 0;
    bool done = false;
    static Wait Seconds(float s) { return {s, false}; }
    static Wait NextFrame() { return {0, false}; }
    static Wait Done() { return {0, true}; }
};
// A routine is a small state machine: called when started and again each time its wait is over, it
// does one step and says how long to wait before the next (or that it is done).
using RoutineFn = std::function<Wait()>;
using RoutineId = uint64_t;

class Runtime {
  public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime of this process (the most recently made one that still exists).
    static Runtime& Get();
    static Runtime* Current();

    Time time;
    Random random;
    // Designer mode: after each scene load, every component of the new scene gets OnDesignerArrange,
    // and designer overlays (gizmos) draw. Off in normal play.
    bool designerMode = false;

    // ---- Objects --------------------------------------------------------------------------------
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Destroyed at the end of this frame, or delaySeconds of scaled time later.
    void Destroy(SceneObject& object, float delaySeconds = 0);
    void Destroy(Component& component);
    // Moves the object's whole tree (from its root) out of the active scene so that loads keep it.
    void KeepAcrossLoads(SceneObject& object);

    // All live objects, in creation order.
    std::vector<SceneObject*> Objects() const;
    std::vector<SceneObject*> RootObjects(const Scene& scene) const;
    // The first active object with this tag, or nullptr.
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
    // The first active object with this name, or nullptr.
    SceneObject* FindObject(std::string_view name) const;
    // Components of a type on objects active in the hierarchy, in the loaded scenes, creation order.
    template <class T>
    std::vector<T*> FindComponents() const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (c && c->object_->ActiveInHierarchy() && !c->destroying_)
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    template <class T>
    T* FindComponent() const {
        for (Component* c : components_)
            if (c && c->object_->ActiveInHierarchy() && !c->destroying_)
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }

    // While a build is open, new components wait for their hooks; when the outermost build closes,
    // each gets OnCreated and, if active and enabled, OnEnabled, in the order they were added. Scene
    // loads and template copies build this way, so a creation hook sees the whole tree.
    void BeginBuild();
    void EndBuild();
    bool IsBuilding() const { return buildDepth_ > 0; }

    // ---- Scenes ---------------------------------------------------------------------------------
    void SetBuildList(std::vector<SceneEntry> entries);
    // Appends a scene to the build list (one that code builds, such as a level made in the game);
    // returns its build index.
    int AddScene(SceneEntry entry);
    int SceneCount() const { return int(buildList_.size()); }
    const SceneEntry* BuildEntry(int buildIndex) const;
    // Replaces the active scene at the start of the next frame. The last request of a frame wins.
    // An index outside the build list is refused with an error in the log.
    bool LoadScene(int buildIndex);
    bool IsLoadPending() const { return pendingLoad_ >= 0; }
    // Why the latest scene load was refused (its builder threw: the file, the object and the field);
    // empty when it loaded. A refused load leaves an empty scene of that name and index.
    const std::string& SceneLoadError() const { return sceneLoadError_; }
    Scene& ActiveScene() { return *activeScene_; }
    const Scene& ActiveScene() const { return *activeScene_; }
    Scene& KeptScene() { return *keptScene_; }

    // ---- Routines -------------------------------------------------------------------------------
    // Runs the first step now. The routine ends when it says so, or when its owner is disabled or
    // destroyed.
    RoutineId StartRoutine(Component& owner, RoutineFn step);
    void StopRoutine(RoutineId id);
    void StopRoutines(const Component& owner);
    size_t RoutineCount() const;

    // ---- Systems --------------------------------------------------------------------------------
    // A system may be added at any time, even from a hook in the middle of a frame (modules add theirs
    // on first use); it takes part from the next step of the frame on.
    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *s;
        systems_.push_back(std::move(s));
        return ref;
    }
    template <class T>
    T* GetSystem() const {
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // ---- The frame ------------------------------------------------------------------------------
    // Runs one frame that took `unscaledDelta` real seconds.
    void Step(float unscaledDelta, bool render = false);
    // Destroys every object, kept ones included, with their hooks.
    void Shutdown();

  private:
    friend class SceneObject;
    friend class ObjectTag;
    friend class Component;

    void Register(Component& c);
    void Refresh(Component& c);
    void RefreshAll(SceneObject& o);
    void ApplySceneLoad();
    void ProcessDestruction();
    void DestroyNow(SceneObject& o);
    void DestroyComponentNow(Component& c);
    void MarkDestroying(SceneObject& o);
    void DisableAndDestroyHooks(const std::vector<SceneObject*>& objects);
    void FreeDestroyed();
    void RunFirstFrames();
    // Per-step hook lists: dense, in creation order, holding only the components that run the hook,
    // so a pass costs nothing for components that do not use it.
    void UpdateHooks(Component& c);
    template <uint8_t Bit, class Call>
    void RunPass(Call call);
    void FlushHookChanges();
    static int HookSlot(uint8_t bit);
    static void InsertInOrder(std::vector<Component*>& items, Component* c);
    void RunRoutines();
    void MoveToScene(SceneObject& o, Scene& scene);
    void IndexTag(SceneObject& o);
    void Untag(const SceneObject& o);

    // Objects by tag, each tag's in creation order, all but those of the default tag "Untagged" (found
    // by a walk over the objects). Declared before the objects, whose destructors leave it.
    std::map<std::string, std::map<uint64_t, SceneObject*>, std::less<>> tagged_;
    uint64_t nextObject_ = 1;
    // Both in creation order, null where something was freed until they are packed again (once as many
    // holes as things), so that freeing one touches only its own slot.
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Component*> components_;
    size_t objectHoles_ = 0, componentHoles_ = 0;
    // What FreeDestroyed frees: destroyed objects, and components destroyed on their own.
    std::vector<SceneObject*> freeing_;
    std::vector<Component*> freeingComponents_;
    void MarkDestroyed(SceneObject& o);
    void Pack();
    void PackObjects();
    void PackComponents();
    uint64_t nextSequence_ = 1;
    struct HookList {
        std::vector<Component*> items;
        bool dirty = false;
    };
    HookList hookLists_[3]; // physics, frame, late
    int passDepth_ = 0;
    std::vector<Handle<Component>> deferredHookAdds_;
    std::vector<Handle<Component>> firstFrameQueue_;
    std::vector<Handle<Component>> pendingCreate_;
    int buildDepth_ = 0;

    std::vector<Handle<SceneObject>> pendingDestroy_;
    std::vector<Handle<Component>> pendingComponentDestroy_;
    struct Timed {
        Handle<SceneObject> object;
        float due;
    };
    std::vector<Timed> timedDestroy_;
    bool freeNeeded_ = false;

    std::vector<SceneEntry> buildList_;
    std::unique_ptr<Scene> activeScene_;
    std::unique_ptr<Scene> keptScene_;
    int pendingLoad_ = -1;
    std::string sceneLoadError_;
    int loadCounter_ = 0;

    struct Routine {
        RoutineId id;
        Handle<Component> owner;
        RoutineFn step;
        float resumeAt;
        int64_t resumeFrame;
        bool dead;
    };
    std::vector<Routine> routines_;
    RoutineId nextRoutine_ = 1;

    float physicsAccumulator_ = 0;
    std::vector<std::unique_ptr<FrameSystem>> systems_;
    Runtime* previous_ = nullptr;
};

} // namespace np
