#pragma once
// The component registry: which component types, data asset types and enumerations designer data may
// name, how each is made, which fields it has and which operations a bound call may reach.
//
// Registration is explicit: each module has a function that registers its types, and the app and the
// tests call it with their registry. (Self-registering static objects would be dropped by the linker
// from a static library that nothing else references.) A component registers in a few lines beside its
// class:
//
//   void ButtonController::Register(np::ComponentRegistry& r) {
//       r.Component<ButtonController>("ButtonController")
//           .Field("buttonTypes", &ButtonController::buttonTypes)
//           .Call<&ButtonController::ButtonClicked>("ButtonClicked");
//   }
//   r.Enum<ButtonTypes>({{"StartLevel", ButtonTypes::StartLevel}, ...});
//   r.DataAsset<GameData>("GameData");          // fields from GameData::Layout()
//
// Registering a component type again returns the same type, so a later module can add fields to it.
#include "engine/assets/Fields.h"
#include "engine/core/SceneObject.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace np {

struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    Component& (*add)(SceneObject&) = nullptr;      // a new one on an object
    std::unique_ptr<Component> (*make)() = nullptr; // a detached one (type checks only)
    void* (*self)(Component&) = nullptr;            // the component as its own type, for the fields
    const void* (*selfConst)(const Component&) = nullptr;
    RecordLayout fields;
    std::vector<std::unique_ptr<Operation>> operations;

    const Operation* FindOperation(std::string_view op) const;
};

struct DataAssetType {
    std::string name;
    std::type_index type = typeid(void);
    std::shared_ptr<DataAsset> (*make)() = nullptr;
    void* (*self)(DataAsset&) = nullptr;
    const RecordLayout* fields = nullptr;
};

namespace detail {
template <class M>
struct MethodTraits;
template <class B>
struct MethodTraits<void (B::*)()> {
    static constexpr ArgKind ARG = ArgKind::None;
};
template <class B, class A>
struct MethodTraits<void (B::*)(A)> {
    static constexpr ArgKind ARG = ArgKindOf<A>();
    using Arg = std::remove_cvref_t<A>;
};

template <class A>
const A& ArgValue(const CallArg& a) {
    if constexpr (std::is_same_v<A, bool>)
        return a.b;
    else if constexpr (std::is_same_v<A, int32_t>)
        return a.i;
    else if constexpr (std::is_same_v<A, float>)
        return a.f;
    else
        return a.s;
}
} // namespace detail

template <class C>
class ComponentBuilder {
  public:
    explicit ComponentBuilder(ComponentType& type) : type_(&type) {}

    template <class M>
    ComponentBuilder& Field(std::string name, M C::*member) {
        type_->fields.Add(std::move(name), std::make_unique<MemberAccess<C, M>>(member));
        return *this;
    }
    // An operation that bound calls may name. Methods take nothing, or one bool, int32_t, float,
    // std::string or SceneObject*.
    template <auto Method>
    ComponentBuilder& Call(std::string name) {
        using Traits = detail::MethodTraits<decltype(Method)>;
        auto op = std::make_unique<Operation>();
        op->name = std::move(name);
        op->arg = Traits::ARG;
        op->invoke = [](Component& c, const CallArg& arg) {
            C& self = static_cast<C&>(c);
            if constexpr (Traits::ARG == ArgKind::None) {
                (void)arg;
                (self.*Method)();
            } else if constexpr (Traits::ARG == ArgKind::Object) {
                (self.*Method)(arg.object.Get());
            } else {
                (self.*Method)(detail::ArgValue<typename Traits::Arg>(arg));
            }
        };
        type_->operations.push_back(std::move(op));
        return *this;
    }
    ComponentType& Type() { return *type_; }

  private:
    ComponentType* type_;
};

class ComponentRegistry {
  public:
    ComponentRegistry() = default;
    ComponentRegistry(const ComponentRegistry&) = delete;
    ComponentRegistry& operator=(const ComponentRegistry&) = delete;

    // ---- Registering ------------------------------------------------------------------------------
    template <class C>
    ComponentBuilder<C> Component(std::string name) {
        static_assert(std::is_base_of_v<np::Component, C>, "a component type derives from np::Component");
        if (ComponentType* existing = FindMutable(name)) return ComponentBuilder<C>(*existing);
        auto t = std::make_unique<ComponentType>();
        t->name = std::move(name);
        t->type = typeid(C);
        t->add = [](SceneObject& o) -> np::Component& { return o.AddComponent<C>(); };
        t->make = []() -> std::unique_ptr<np::Component> { return std::make_unique<C>(); };
        t->self = [](np::Component& c) -> void* { return static_cast<C*>(&c); };
        t->selfConst = [](const np::Component& c) -> const void* { return static_cast<const C*>(&c); };
        return ComponentBuilder<C>(Add(std::move(t)));
    }

    template <class A>
    void DataAsset(std::string name) {
        static_assert(std::is_base_of_v<np::DataAsset, A>, "a data asset type derives from np::DataAsset");
        DataAssetType t;
        t.name = std::move(name);
        t.type = typeid(A);
        t.make = []() -> std::shared_ptr<np::DataAsset> { return std::make_shared<A>(); };
        t.self = [](np::DataAsset& a) -> void* { return static_cast<A*>(&a); };
        t.fields = &A::Layout();
        AddDataAsset(std::move(t));
    }

    template <class E>
    void Enum(std::initializer_list<std::pair<const char*, E>> names) {
        std::vector<std::pair<std::string, int32_t>> table;
        for (const auto& [n, v] : names) table.emplace_back(n, static_cast<int32_t>(v));
        enums_[typeid(E)] = std::move(table);
    }

    // ---- Looking up -------------------------------------------------------------------------------
    const ComponentType* Find(std::string_view name) const;
    const ComponentType* Find(const std::type_info& type) const;
    const DataAssetType* FindDataAsset(std::string_view name) const;
    // The enumerator of this name; false when there is none (or the enumeration is not registered).
    bool EnumValue(const std::type_info& type, std::string_view name, int32_t& out) const;
    std::string EnumNames(const std::type_info& type) const; // for messages: "A, B, C"
    // Whether a number is one of the enumeration's values (true for an enumeration not registered).
    bool EnumHasValue(const std::type_info& type, int32_t value) const;
    // Whether every component of `type` is accepted by isA (types are probed once, then remembered).
    bool TypeIsA(const ComponentType& type, bool (*isA)(const np::Component&)) const;

  private:
    ComponentType& Add(std::unique_ptr<ComponentType> type);
    ComponentType* FindMutable(std::string_view name);
    void AddDataAsset(DataAssetType type);

    std::vector<std::unique_ptr<ComponentType>> types_;
    std::map<std::string, ComponentType*, std::less<>> byName_;
    std::unordered_map<std::type_index, ComponentType*> byType_;
    std::map<std::string, DataAssetType, std::less<>> dataAssets_;
    std::unordered_map<std::type_index, std::vector<std::pair<std::string, int32_t>>> enums_;
    mutable std::map<std::pair<const ComponentType*, bool (*)(const np::Component&)>, bool> isA_;
};

} // namespace np
