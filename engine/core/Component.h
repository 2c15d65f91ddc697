#pragma once
// A component: one piece of behaviour on a scene object. The runtime calls its hooks in the order of
// one frame (see Runtime.h); a component overrides only the hooks it needs.
//
//   OnCreated       once, when the component exists (after the whole scene or copied tree is built)
//   OnEnabled       each time it becomes active and enabled (object active in the hierarchy)
//   OnFirstFrame    once, at the start of the first frame in which it is active and enabled
//   OnPhysicsStep   every fixed physics step
//   OnFrame         every frame
//   OnLateFrame     every frame, after tweens and routines
//   OnDisabled      each time it stops being active and enabled (also before it is destroyed)
//   OnDestroyed     once, just before it is freed
//   OnDesignerArrange  in designer mode only, after each scene load: the arrangement that a level
//                   designer's edit would trigger (a designer tool, never part of normal play)
//
// Contact and pointer hooks are delivered by the physics system.
//
// An override never calls the hook of Component itself: the base versions of the per-step hooks tell
// the runtime that a component does not use them, so it stops calling them (a frame of a thousand
// objects then pays only for the hooks that do something).
#include "engine/core/Handle.h"
#include "engine/core/Pool.h"

#include <cstdint>

namespace np {

class SceneObject;
class Transform;
class Collider;
struct Collision;

class Component : public Tracked {
  public:
    Component() = default;
    ~Component() override = default;

    // Components live in the engine's size-class pools (see Pool.h).
    static void* operator new(size_t size) { return pool::Allocate(size); }
    static void operator delete(void* p, size_t size) { pool::Free(p, size); }

    SceneObject& Object() const { return *object_; }
    Transform& GetTransform() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object that is active in the hierarchy, and not being destroyed.
    bool IsActiveAndEnabled() const { return live_; }

    template <class T>
    T* GetComponent() const;

    // Contact hooks (from the physics system). `other` is the other side's collider.
    virtual void OnTriggerEntered(Collider& /*other*/) {}
    virtual void OnTriggerStaying(Collider& /*other*/) {}
    virtual void OnTriggerExited(Collider& /*other*/) {}
    virtual void OnContactEntered(const Collision& /*collision*/) {}
    // Pointer hooks on this object's collider (from the physics system, through the main camera).
    virtual void OnPointerPressed() {}
    virtual void OnPointerEntered() {}
    virtual void OnPointerExited() {}
    virtual void OnPointerReleased() {}

  protected:
    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void OnFirstFrame() {}
    virtual void OnPhysicsStep() { unusedHooks_ |= PHYSICS_HOOK; }
    virtual void OnFrame() { unusedHooks_ |= FRAME_HOOK; }
    virtual void OnLateFrame() { unusedHooks_ |= LATE_HOOK; }
    virtual void OnDisabled() {}
    virtual void OnDestroyed() {}
    virtual void OnDesignerArrange() {}

  private:
    friend class Runtime;
    friend class SceneObject;

    static constexpr uint8_t PHYSICS_HOOK = 1, FRAME_HOOK = 2, LATE_HOOK = 4;
    bool Runs(uint8_t hook) const { return live_ && firstFrameDone_ && !(unusedHooks_ & hook); }

    SceneObject* object_ = nullptr;
    uint64_t sequence_ = 0;   // creation order, the order of every per-step hook
    size_t slot_ = 0;         // where the runtime's list of components holds it
    uint8_t unusedHooks_ = 0; // per-step hooks found not overridden
    uint8_t hookMember_ = 0;  // per-step hooks it takes part in now
    uint8_t hookListed_ = 0;  // per-step hook lists that hold it (until the next compaction)
    bool enabled_ = true;
    bool created_ = false;        // OnCreated has run
    bool live_ = false;           // OnEnabled delivered without a matching OnDisabled
    bool firstFrameDone_ = false; // OnFirstFrame has run
    bool queuedFirstFrame_ = false;
    bool destroying_ = false;
};

} // namespace np

// SceneObject.h completes Component::GetComponent.
#include "engine/core/SceneObject.h"
