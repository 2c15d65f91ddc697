#pragma once
// What a designer field can point at, besides plain values. Every reference into the scene is a handle,
// so a field whose target has been destroyed reads as empty instead of dangling.
//
//   Handle<SceneObject>       {"ref": "id"}                                   a scene object
//   TransformRef              {"ref": "id"}                                   that object's transform
//   Handle<SomeComponent>     {"ref": "id", "component": "Type"}              a component ("component"
//                                                                               may be left out: the
//                                                                               first that fits)
//   AssetRef<SomeAsset>       {"asset": "GameData"}                           a shared data asset
//   TemplateRef               {"template": "line"}                            a template file
//   SpriteRef                 {"sprite": "coin"}                              a sprite of sprites.json
//   CallList<> / CallList<A>  [{"ref": "id", "component": "Type", "call": "Op"}, ...]
//                                                                             bound calls; a call of an
//                                                                             operation with one argument
//                                                                             may fix it: "argument": 3;
//                                                                             a scene-object argument
//                                                                             (SceneObject*) comes from
//                                                                             the invoker only
// null is accepted for every single reference and leaves it empty.
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace np {

class DataAsset;
class Template;

struct TransformRef {
    Handle<SceneObject> object;

    Transform* Get() const {
        SceneObject* o = object.Get();
        return o ? &o->GetTransform() : nullptr;
    }
    Transform* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
};

// A data asset lives for the whole run once loaded; the reference shares it, so it can never dangle.
template <class T>
class AssetRef {
  public:
    AssetRef() = default;
    AssetRef(std::shared_ptr<T> asset) : asset_(std::move(asset)) {}
    T* Get() const { return asset_.get(); }
    T* operator->() const { return asset_.get(); }
    T& operator*() const { return *asset_; }
    explicit operator bool() const { return asset_ != nullptr; }
    const std::shared_ptr<T>& Shared() const { return asset_; }

  private:
    std::shared_ptr<T> asset_;
};

class TemplateRef {
  public:
    TemplateRef() = default;
    explicit TemplateRef(std::shared_ptr<const Template> t) : template_(std::move(t)) {}
    const Template* Get() const { return template_.get(); }
    explicit operator bool() const { return template_ != nullptr; }
    const std::string& Name() const;

  private:
    std::shared_ptr<const Template> template_;
};

struct SpriteRef {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
};

// ---- Bound calls ------------------------------------------------------------------------------------

enum class ArgKind : uint8_t { None, Bool, Int, Float, String, Object };
const char* ArgKindName(ArgKind kind);

struct CallArg {
    ArgKind kind = ArgKind::None;
    bool b = false;
    int32_t i = 0;
    float f = 0;
    std::string s;
    Handle<SceneObject> object; // a handle, so a call made after its object is gone passes null
};

// An operation that designer data may bind to: a registered method with no argument or one.
struct Operation {
    std::string name;
    ArgKind arg = ArgKind::None;
    void (*invoke)(Component&, const CallArg&) = nullptr;
};

struct BoundCall {
    Handle<Component> target;
    const Operation* operation = nullptr;
    bool fixedArgument = false; // the data gave the argument; the invoker's is not passed on
    CallArg argument;
};

namespace detail {
template <class A>
constexpr ArgKind ArgKindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_same_v<D, int32_t>)
        return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string>)
        return ArgKind::String;
    else if constexpr (std::is_same_v<D, SceneObject*>)
        return ArgKind::Object;
    else
        static_assert(sizeof(D) == 0, "bound calls take bool, int32_t, float, std::string or SceneObject*");
}
template <class A>
CallArg MakeArg(const A& a) {
    CallArg arg;
    arg.kind = ArgKindOf<A>();
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>)
        arg.b = a;
    else if constexpr (std::is_same_v<D, int32_t>)
        arg.i = a;
    else if constexpr (std::is_same_v<D, float>)
        arg.f = a;
    else if constexpr (std::is_same_v<D, SceneObject*>)
        arg.object = Handle<SceneObject>(a);
    else
        arg.s = a;
    return arg;
}
} // namespace detail

// A designer-bound list of calls (a button's click list). Calls whose target is gone are skipped.
template <class... Args>
class CallList {
    static_assert(sizeof...(Args) <= 1, "bound calls take no argument or one");

  public:
    std::vector<BoundCall> calls;

    void Invoke(const Args&... args) const {
        CallArg given;
        if constexpr (sizeof...(Args) == 1) given = detail::MakeArg(args...);
        // A call may change this list (or the component holding it): walk a copy.
        std::vector<BoundCall> snapshot = calls;
        for (const BoundCall& c : snapshot) {
            Component* target = c.target.Get();
            if (!target || !c.operation) continue;
            c.operation->invoke(*target, c.fixedArgument ? c.argument : given);
        }
    }
    size_t Count() const { return calls.size(); }

    static constexpr ArgKind INVOKER_ARG = [] {
        if constexpr (sizeof...(Args) == 1)
            return detail::ArgKindOf<Args...>();
        else
            return ArgKind::None;
    }();
};

} // namespace np
