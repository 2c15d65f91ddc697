#pragma once
// A scene object: a name, a tag, a layer, an active flag, a transform and an ordered list of components.
// Objects are made by the runtime (Runtime::CreateObject) and destroyed by it at the end of a frame.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace np {

class Runtime;
class Scene;
class SceneObject;

// An object's tag. It reads and compares as a string; setting it keeps the runtime's index of tags up
// to date, so finding the objects of a tag costs the logarithm of their number, not a look at every
// object (but for the default tag, which most objects keep and which stays out of the index).
class ObjectTag {
  public:
    ObjectTag(const ObjectTag&) = delete;
    ObjectTag& operator=(std::string value);
    ObjectTag& operator=(const ObjectTag& other) { return *this = other.value_; }

    const std::string& str() const { return value_; }
    operator const std::string&() const { return value_; }
    friend bool operator==(const ObjectTag& a, std::string_view b) { return a.value_ == b; }
    friend std::ostream& operator<<(std::ostream& os, const ObjectTag& tag);

  private:
    friend class SceneObject;
    explicit ObjectTag(SceneObject& owner) : owner_(&owner) {}
    SceneObject* owner_;
    std::string value_ = "Untagged";
};

class SceneObject : public Tracked {
  public:
    SceneObject(Runtime& runtime, Scene& scene, std::string name);
    ~SceneObject() override;

    std::string name;
    ObjectTag tag{*this};
    int layer = 0;

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    Runtime& GetRuntime() const { return *runtime_; }
    Scene& GetScene() const { return *scene_; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    // Enable and disable hooks of this object and its descendants fire for real changes only.
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }
    // Asked to be destroyed at the end of this frame (or later, for a timed destruction).
    bool IsDestroyRequested() const { return destroyRequested_; }

    // Adds a component; its creation and enable hooks run at once, or after the tree is built when the
    // object is being built as part of a scene load or a template copy.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth first, this object included. Inactive objects are skipped unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.Children())
            if (T* t = child->Object().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    // Room for `count` components, for a loader that knows how many it is about to add.
    void ReserveComponents(size_t count) { components_.reserve(count); }

    // A path from the root, names joined by '/': how the state dump and error messages name an object.
    std::string Path() const;
    int RootIndex() const;

  private:
    friend class Runtime;
    friend class Transform;
    friend class ObjectTag;
    void Attach(std::unique_ptr<Component> component);
    void OnParentChanged();
    void RefreshActive(bool parentActive);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Transform* child : transform_.Children())
            child->Object().CollectInChildren<T>(out, includeInactive);
    }

    Runtime* runtime_;
    Scene* scene_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyRequested_ = false;
    bool destroyed_ = false;
    size_t slot_ = 0; // where the runtime's list of objects holds it
    uint64_t creationOrder_ = 0; // 0: not made by the runtime (and in no index of it)
};

} // namespace np

namespace np {
template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}
} // namespace np
