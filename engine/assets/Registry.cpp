/*
 * Keeps the tables that turn a name or a C++ type into what is needed to build and fill an
 * instance of it. The header's templates fill in a ComponentType or DataAssetType and hand it over
 * here; lookups then return pointers into that storage. types_ owns the component types, while
 * both indexes hold plain pointers to them. A name that is not found gives null or false, and the
 * caller decides what to do about it.
 */
#include "engine/assets/Registry.h"

namespace np {

const Operation* ComponentType::FindOperation(std::string_view op) const {
    for (const auto& o : operations)
        if (o->name == op) return o.get();
    return nullptr;
}

ComponentType& ComponentRegistry::Add(std::unique_ptr<ComponentType> type) {
    // This refers to the heap object, so it stays valid through the move below and as types_
    // grows; builders and both indexes rely on that address.
    ComponentType& t = *type;
    byName_[t.name] = &t;
    byType_[t.type] = &t;
    types_.push_back(std::move(type));
    return t;
}

ComponentType* ComponentRegistry::FindMutable(std::string_view name) {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::Find(const std::type_info& type) const {
    auto it = byType_.find(std::type_index(type));
    return it == byType_.end() ? nullptr : it->second;
}

void ComponentRegistry::AddDataAsset(DataAssetType type) {
    std::string name = type.name;
    // Registering a name again overwrites its entry in place, so pointers from FindDataAsset stay
    // valid but show the new type.
    dataAssets_[name] = std::move(type);
}

const DataAssetType* ComponentRegistry::FindDataAsset(std::string_view name) const {
    auto it = dataAssets_.find(name);
    return it == dataAssets_.end() ? nullptr : &it->second;
}

bool ComponentRegistry::EnumValue(const std::type_info& type, std::string_view name, int32_t& out) const {
    auto it = enums_.find(std::type_index(type));
    if (it == enums_.end()) return false;
    for (const auto& [n, v] : it->second) {
        if (n == name) {
            out = v;
            return true;
        }
    }
    return false;
}

bool ComponentRegistry::EnumHasValue(const std::type_info& type, int32_t value) const {
    auto it = enums_.find(std::type_index(type));
    if (it == enums_.end()) return true;
    for (const auto& entry : it->second)
        if (entry.second == value) return true;
    return false;
}

std::string ComponentRegistry::EnumNames(const std::type_info& type) const {
    auto it = enums_.find(std::type_index(type));
    if (it == enums_.end()) return {};
    std::string out;
    for (const auto& [n, v] : it->second) out += (out.empty() ? "" : ", ") + n;
    return out;
}

bool ComponentRegistry::TypeIsA(const ComponentType& type, bool (*isA)(const np::Component&)) const {
    auto key = std::make_pair(&type, isA);
    auto it = isA_.find(key);
    if (it != isA_.end()) return it->second;
    // A detached instance answers the question once; it never joins a scene and gets no hook.
    std::unique_ptr<np::Component> probe = type.make();
    // isA can only judge an instance, so the type's constructor runs here, once for each pair of
    // type and predicate.
    bool result = isA(*probe);
    isA_[key] = result;
    return result;
}

} // namespace np
