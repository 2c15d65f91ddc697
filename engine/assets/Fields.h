#pragma once
// Designer fields: how a record's or a component's fields are named, read from JSON, written back and
// copied. A type lists its fields once, in declaration order:
//
//   const np::RecordLayout& IncrementalIdleValues::Layout() {
//       static const np::RecordLayout layout = np::LayoutOf<IncrementalIdleValues>()
//           .Field("currentUpgradeLevel", &IncrementalIdleValues::currentUpgradeLevel)
//           .Field("totalUpgradeGainValue", &IncrementalIdleValues::totalUpgradeGainValue);
//       return layout;
//   }
//
// Field types: bool, int32_t, float, std::string, enumerations (registered by name, numbers accepted),
// Vec2, Vec3, Color ([r, g, b, a] from 0 to 1, or "#RRGGBB" / "#RRGGBBAA" in 8-bit channels), FloatPair,
// std::vector and std::array of any field type, nested records (a type with a static Layout()), and the
// references of References.h.
//
// Reading is all-or-nothing per field: a value that cannot be read leaves the field as it was, and the
// context says why and where.
#include "engine/assets/DataAsset.h"
#include "engine/assets/Json.h"
#include "engine/assets/References.h"
#include "engine/math/Math.h"

#include <array>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace np {

class ComponentRegistry;
class RecordLayout;

using FloatPair = std::pair<float, float>;

// Where copies of objects and components are, by their originals: how a copied tree's references are
// turned to point at the copies.
using RemapTable = std::unordered_map<const Tracked*, Tracked*>;

struct ReadContext;

// Resolves references while designer data is read. The scene loader implements it; stored records have
// none, so references cannot be read from the store.
class ReferenceResolver {
  public:
    virtual ~ReferenceResolver() = default;
    // Each returns false after ctx.Fail(...) when the reference cannot be made. In a check pass (nothing
    // created yet) the out values stay empty.
    virtual bool Object(const std::string& id, Handle<SceneObject>& out, ReadContext& ctx) = 0;
    // typeName may be empty: the first component of the object that isA accepts.
    virtual bool ComponentOf(const std::string& id, const std::string& typeName,
                             bool (*isA)(const Component&), Handle<Component>& out, ReadContext& ctx) = 0;
    virtual bool Asset(const std::string& name, std::shared_ptr<DataAsset>& out, ReadContext& ctx) = 0;
    virtual bool TemplateNamed(const std::string& name, TemplateRef& out, ReadContext& ctx) = 0;
    virtual bool Sprite(const std::string& name, ReadContext& ctx) = 0;
};

struct ReadContext {
    enum class Mode {
        Designer, // a member that matches no field is refused
        Stored,   // a member that matches no field is ignored (an older or newer record)
    };
    Mode mode = Mode::Designer;
    const ComponentRegistry* registry = nullptr; // enumeration names, component types, operations
    ReferenceResolver* references = nullptr;
    bool checkOnly = false; // validating a file before anything of it is created

    // The first failure: what is wrong, and below the field where (".member", "[2]").
    std::string error;
    std::string where;

    bool Fail(std::string message) {
        error = std::move(message);
        where.clear();
        return false;
    }
    // Called by containers on the way out of a failed member.
    bool Inside(const std::string& step) {
        where = step + where;
        return false;
    }
};

// ---- Codecs ---------------------------------------------------------------------------------------
// FieldCodec<T> reads, writes and remaps one value of type T. Read may write `out` partly only when it
// returns true; containers read into a temporary and move it in.

template <class T, class = void>
struct FieldCodec; // no codec: the type is not a designer field type

template <class T, class = void>
struct HasLayout : std::false_type {};
template <class T>
struct HasLayout<T, std::void_t<decltype(T::Layout())>> : std::true_type {};

namespace detail {
// "[i]", for the place of a failed list element in a message.
std::string IndexStep(size_t i);
bool ReadInt32(const Json& j, int32_t& out, ReadContext& ctx);
bool ReadFloat(const Json& j, float& out, ReadContext& ctx);
bool ReadFloats(const Json& j, float* out, size_t count, ReadContext& ctx);
bool ReadColor(const Json& j, Color& out, ReadContext& ctx);
bool ReadEnum(const std::type_info& type, const Json& j, int32_t& out, ReadContext& ctx);
bool ReadObjectRef(const Json& j, Handle<SceneObject>& out, ReadContext& ctx);
bool ReadComponentRef(const Json& j, const std::type_info& wanted, bool (*isA)(const Component&),
                      Handle<Component>& out, ReadContext& ctx);
bool ReadAssetRef(const Json& j, std::shared_ptr<DataAsset>& out, ReadContext& ctx);
bool ReadBoundCalls(const Json& j, ArgKind invokerArg, std::vector<BoundCall>& out, ReadContext& ctx);
void WriteBoundCalls(const std::vector<BoundCall>& calls, JsonWriter& w);
void WriteObjectRef(const SceneObject* o, JsonWriter& w);
void WriteComponentRef(const Component* c, JsonWriter& w);
bool ReadRecord(const RecordLayout& layout, void* record, const Json& j, ReadContext& ctx);
void WriteRecord(const RecordLayout& layout, const void* record, JsonWriter& w);
void RemapRecord(const RecordLayout& layout, void* record, const RemapTable& table);
bool LayoutHasReferences(const RecordLayout& layout);

template <class T>
void RemapHandle(Handle<T>& h, const RemapTable& table) {
    if (T* t = h.Get()) {
        auto it = table.find(static_cast<const Tracked*>(t));
        if (it != table.end()) h = Handle<T>(static_cast<T*>(it->second));
    }
}
} // namespace detail

template <>
struct FieldCodec<bool> {
    static bool Read(const Json& j, bool& out, ReadContext& ctx) {
        if (!j.is_boolean()) return ctx.Fail("expected true or false, got " + DescribeJson(j));
        out = j.get<bool>();
        return true;
    }
    static void Write(bool v, JsonWriter& w) { w.Bool(v); }
    static constexpr bool REFERENCES = false;
};

template <>
struct FieldCodec<int32_t> {
    static bool Read(const Json& j, int32_t& out, ReadContext& ctx) { return detail::ReadInt32(j, out, ctx); }
    static void Write(int32_t v, JsonWriter& w) { w.Int(v); }
    static constexpr bool REFERENCES = false;
};

template <>
struct FieldCodec<float> {
    static bool Read(const Json& j, float& out, ReadContext& ctx) { return detail::ReadFloat(j, out, ctx); }
    static void Write(float v, JsonWriter& w) { w.Float(v); }
    static constexpr bool REFERENCES = false;
};

template <>
struct FieldCodec<std::string> {
    static bool Read(const Json& j, std::string& out, ReadContext& ctx) {
        if (!j.is_string()) return ctx.Fail("expected a text, got " + DescribeJson(j));
        out = j.get<std::string>();
        return true;
    }
    static void Write(const std::string& v, JsonWriter& w) { w.String(v); }
    static constexpr bool REFERENCES = false;
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool Read(const Json& j, E& out, ReadContext& ctx) {
        int32_t v = 0;
        if (!detail::ReadEnum(typeid(E), j, v, ctx)) return false;
        out = static_cast<E>(v);
        return true;
    }
    // Stored as the 32-bit number, so that a renamed enumerator does not break stored records.
    static void Write(E v, JsonWriter& w) { w.Int(static_cast<int64_t>(v)); }
    static constexpr bool REFERENCES = false;
};

template <>
struct FieldCodec<Vec2> {
    static bool Read(const Json& j, Vec2& out, ReadContext& ctx) {
        float v[2];
        if (!detail::ReadFloats(j, v, 2, ctx)) return false;
        out = {v[0], v[1]};
        return true;
    }
    static void Write(const Vec2& v, JsonWriter& w) {
        w.BeginArray();
        w.Float(v.x);
        w.Float(v.y);
        w.EndArray();
    }
    static constexpr bool REFERENCES = false;
};

template <>
struct FieldCodec<Vec3> {
    static bool Read(const Json& j, Vec3& out, ReadContext& ctx) {
        float v[3];
        if (!detail::ReadFloats(j, v, 3, ctx)) return false;
        out = {v[0], v[1], v[2]};
        return true;
    }
    static void Write(const Vec3& v, JsonWriter& w) {
        w.BeginArray();
        w.Float(v.x);
        w.Float(v.y);
        w.Float(v.z);
        w.EndArray();
    }
    static constexpr bool REFERENCES = false;
};

template <>
struct FieldCodec<Color> {
    static bool Read(const Json& j, Color& out, ReadContext& ctx) { return detail::ReadColor(j, out, ctx); }
    static void Write(const Color& c, JsonWriter& w) {
        w.BeginArray();
        w.Float(c.r);
        w.Float(c.g);
        w.Float(c.b);
        w.Float(c.a);
        w.EndArray();
    }
    static constexpr bool REFERENCES = false;
};

template <>
struct FieldCodec<FloatPair> {
    static bool Read(const Json& j, FloatPair& out, ReadContext& ctx) {
        float v[2];
        if (!detail::ReadFloats(j, v, 2, ctx)) return false;
        out = {v[0], v[1]};
        return true;
    }
    static void Write(const FloatPair& v, JsonWriter& w) {
        w.BeginArray();
        w.Float(v.first);
        w.Float(v.second);
        w.EndArray();
    }
    static constexpr bool REFERENCES = false;
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static bool Read(const Json& j, std::vector<T>& out, ReadContext& ctx) {
        if (!j.is_array()) return ctx.Fail("expected a list, got " + DescribeJson(j));
        std::vector<T> items(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            if (!FieldCodec<T>::Read(j[i], items[i], ctx)) return ctx.Inside(detail::IndexStep(i));
        out = std::move(items);
        return true;
    }
    static void Write(const std::vector<T>& v, JsonWriter& w) {
        w.BeginArray();
        for (const T& item : v) FieldCodec<T>::Write(item, w);
        w.EndArray();
    }
    static void Remap(std::vector<T>& v, const RemapTable& table) {
        if constexpr (FieldCodec<T>::REFERENCES)
            for (T& item : v) FieldCodec<T>::Remap(item, table);
    }
    static constexpr bool REFERENCES = FieldCodec<T>::REFERENCES;
};

template <class T, size_t N>
struct FieldCodec<std::array<T, N>> {
    static bool Read(const Json& j, std::array<T, N>& out, ReadContext& ctx) {
        if (!j.is_array() || j.size() != N)
            return ctx.Fail("expected a list of " + std::to_string(N) + ", got " + DescribeJson(j));
        std::array<T, N> items = out;
        for (size_t i = 0; i < N; ++i)
            if (!FieldCodec<T>::Read(j[i], items[i], ctx)) return ctx.Inside(detail::IndexStep(i));
        out = std::move(items);
        return true;
    }
    static void Write(const std::array<T, N>& v, JsonWriter& w) {
        w.BeginArray();
        for (const T& item : v) FieldCodec<T>::Write(item, w);
        w.EndArray();
    }
    static void Remap(std::array<T, N>& v, const RemapTable& table) {
        if constexpr (FieldCodec<T>::REFERENCES)
            for (T& item : v) FieldCodec<T>::Remap(item, table);
    }
    static constexpr bool REFERENCES = FieldCodec<T>::REFERENCES;
};

// A nested record: a plain type with a static Layout().
template <class T>
struct FieldCodec<T, std::enable_if_t<HasLayout<T>::value && !std::is_base_of_v<DataAsset, T>>> {
    static bool Read(const Json& j, T& out, ReadContext& ctx) {
        T record = out;
        if (!detail::ReadRecord(T::Layout(), &record, j, ctx)) return false;
        out = std::move(record);
        return true;
    }
    static void Write(const T& v, JsonWriter& w) { detail::WriteRecord(T::Layout(), &v, w); }
    static void Remap(T& v, const RemapTable& table) { detail::RemapRecord(T::Layout(), &v, table); }
    // Known only at run time (the layout is built on first use); remapping a plain record is harmless.
    static constexpr bool REFERENCES = true;
};

template <>
struct FieldCodec<Handle<SceneObject>> {
    static bool Read(const Json& j, Handle<SceneObject>& out, ReadContext& ctx) {
        return detail::ReadObjectRef(j, out, ctx);
    }
    static void Write(const Handle<SceneObject>& h, JsonWriter& w) { detail::WriteObjectRef(h.Get(), w); }
    static void Remap(Handle<SceneObject>& h, const RemapTable& table) { detail::RemapHandle(h, table); }
    static constexpr bool REFERENCES = true;
};

template <>
struct FieldCodec<TransformRef> {
    static bool Read(const Json& j, TransformRef& out, ReadContext& ctx) {
        return detail::ReadObjectRef(j, out.object, ctx);
    }
    static void Write(const TransformRef& h, JsonWriter& w) { detail::WriteObjectRef(h.object.Get(), w); }
    static void Remap(TransformRef& h, const RemapTable& table) { detail::RemapHandle(h.object, table); }
    static constexpr bool REFERENCES = true;
};

template <class T>
struct FieldCodec<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static bool IsA(const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }
    static bool Read(const Json& j, Handle<T>& out, ReadContext& ctx) {
        Handle<Component> any;
        if (!detail::ReadComponentRef(j, typeid(T), &IsA, any, ctx)) return false;
        out = Handle<T>(static_cast<T*>(any.Get()));
        return true;
    }
    static void Write(const Handle<T>& h, JsonWriter& w) { detail::WriteComponentRef(h.Get(), w); }
    static void Remap(Handle<T>& h, const RemapTable& table) { detail::RemapHandle(h, table); }
    static constexpr bool REFERENCES = true;
};

template <class T>
struct FieldCodec<AssetRef<T>> {
    static bool Read(const Json& j, AssetRef<T>& out, ReadContext& ctx) {
        std::shared_ptr<DataAsset> asset;
        if (!detail::ReadAssetRef(j, asset, ctx)) return false;
        if (ctx.checkOnly || !asset) {
            out = AssetRef<T>();
            return true;
        }
        std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(asset);
        if (!typed)
            return ctx.Fail("data asset \"" + asset->name + "\" is a " + asset->TypeName() +
                            ", not the type this field takes");
        out = AssetRef<T>(std::move(typed));
        return true;
    }
    static void Write(const AssetRef<T>& a, JsonWriter& w) {
        if (!a) return w.Null();
        w.BeginObject();
        w.Key("asset");
        w.String(a->name);
        w.EndObject();
    }
    static constexpr bool REFERENCES = false; // assets are shared, never copied with a tree
};

template <>
struct FieldCodec<TemplateRef> {
    static bool Read(const Json& j, TemplateRef& out, ReadContext& ctx);
    static void Write(const TemplateRef& t, JsonWriter& w);
    static constexpr bool REFERENCES = false;
};

template <>
struct FieldCodec<SpriteRef> {
    static bool Read(const Json& j, SpriteRef& out, ReadContext& ctx);
    static void Write(const SpriteRef& s, JsonWriter& w);
    static constexpr bool REFERENCES = false;
};

template <class... Args>
struct FieldCodec<CallList<Args...>> {
    static bool Read(const Json& j, CallList<Args...>& out, ReadContext& ctx) {
        return detail::ReadBoundCalls(j, CallList<Args...>::INVOKER_ARG, out.calls, ctx);
    }
    static void Write(const CallList<Args...>& c, JsonWriter& w) { detail::WriteBoundCalls(c.calls, w); }
    static void Remap(CallList<Args...>& c, const RemapTable& table) {
        for (BoundCall& call : c.calls) detail::RemapHandle(call.target, table);
    }
    static constexpr bool REFERENCES = true;
};

// ---- Layouts --------------------------------------------------------------------------------------

// One field of a record, type-erased. `record` points at the record (or component) itself.
class FieldAccess {
  public:
    virtual ~FieldAccess() = default;
    virtual bool Read(void* record, const Json& value, ReadContext& ctx) const = 0;
    // Reads into a scratch value: validation without touching any record.
    virtual bool Check(const Json& value, ReadContext& ctx) const = 0;
    virtual void Write(const void* record, JsonWriter& w) const = 0;
    virtual void Copy(const void* from, void* to) const = 0;
    virtual void Remap(void* record, const RemapTable& table) const = 0;
    virtual bool HasReferences() const = 0;
};

template <class C, class M>
class MemberAccess final : public FieldAccess {
  public:
    explicit MemberAccess(M C::*member) : member_(member) {}
    bool Read(void* record, const Json& value, ReadContext& ctx) const override {
        return FieldCodec<M>::Read(value, static_cast<C*>(record)->*member_, ctx);
    }
    bool Check(const Json& value, ReadContext& ctx) const override {
        M scratch{};
        return FieldCodec<M>::Read(value, scratch, ctx);
    }
    void Write(const void* record, JsonWriter& w) const override {
        FieldCodec<M>::Write(static_cast<const C*>(record)->*member_, w);
    }
    void Copy(const void* from, void* to) const override {
        static_cast<C*>(to)->*member_ = static_cast<const C*>(from)->*member_;
    }
    void Remap(void* record, const RemapTable& table) const override {
        if constexpr (FieldCodec<M>::REFERENCES)
            FieldCodec<M>::Remap(static_cast<C*>(record)->*member_, table);
    }
    bool HasReferences() const override { return FieldCodec<M>::REFERENCES; }

  private:
    M C::*member_;
};

struct FieldInfo {
    std::string name;
    std::unique_ptr<FieldAccess> access;
};

// The fields of one type, in declaration order.
class RecordLayout {
  public:
    RecordLayout() = default;
    RecordLayout(RecordLayout&&) = default;
    RecordLayout& operator=(RecordLayout&&) = default;

    void Add(std::string name, std::unique_ptr<FieldAccess> access);
    const std::vector<FieldInfo>& Fields() const { return fields_; }
    const FieldInfo* Find(std::string_view name) const;
    bool HasReferences() const { return hasReferences_; }

  private:
    std::vector<FieldInfo> fields_;
    std::unordered_map<std::string, size_t> byName_;
    bool hasReferences_ = false;
};

template <class C>
class LayoutOf {
  public:
    template <class M>
    LayoutOf& Field(std::string name, M C::*member) {
        layout_.Add(std::move(name), std::make_unique<MemberAccess<C, M>>(member));
        return *this;
    }
    operator RecordLayout() { return std::move(layout_); }

  private:
    RecordLayout layout_;
};

// Whole records, by layout.
template <class T>
std::string WriteFields(const T& record) {
    JsonWriter w;
    detail::WriteRecord(T::Layout(), &record, w);
    return w.Take();
}

} // namespace np
