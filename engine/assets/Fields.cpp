/*
 * Turns designer JSON into typed field values and writes values back out as JSON. ReadRecord walks
 * a RecordLayout and hands each member to that field's access object. The readers here report
 * failure through ctx.Fail, and the callers add their own step (an index or a field name) with
 * ctx.Inside while returning, so the message can say where in the file it happened. References are
 * resolved by ctx.references and enumerations and operations by ctx.registry, both of which may be
 * absent. RemapRecord is the later pass that redirects references after a copy.
 */
#include "engine/assets/Fields.h"

#include "engine/assets/AssetLibrary.h"
#include "engine/assets/Registry.h"

#include <cmath>
#include <limits>

namespace np {

// The phrases carry their article because they are set into a sentence: "takes an integer: give it
// an ...". A new ArgKind needs a case here, or it is reported as "?".
const char* ArgKindName(ArgKind kind) {
    switch (kind) {
    case ArgKind::None:
        return "nothing";
    case ArgKind::Bool:
        return "a bool";
    case ArgKind::Int:
        return "an integer";
    case ArgKind::Float:
        return "a number";
    case ArgKind::String:
        return "a text";
    case ArgKind::Object:
        return "a scene object";
    }
    return "?";
}

// Returns a reference, so an empty TemplateRef needs a string that outlives the call; the static
// one serves all of them.
const std::string& TemplateRef::Name() const {
    static const std::string none;
    return template_ ? template_->Name() : none;
}

// Keeps byName_ and fields_ in step: the map holds each field's index in fields_. The access
// object must not be null, as it is asked for references before it is stored.
void RecordLayout::Add(std::string name, std::unique_ptr<FieldAccess> access) {
    // The flag is only ever raised. If a field with references is replaced by one without, it
    // stays true, which costs RemapRecord a walk but loses no reference.
    if (access->HasReferences()) hasReferences_ = true;
    auto it = byName_.find(name);
    if (it != byName_.end()) {
        // The replaced field keeps its position, so the order of reading and writing does not
        // change and the indices in byName_ stay valid.
        fields_[it->second].access = std::move(access); // registered again: the later wins
        return;
    }
    // The size before push_back is the index of the new entry. The name is copied here because the
    // next line moves it away.
    byName_.emplace(name, fields_.size());
    fields_.push_back({std::move(name), std::move(access)});
}

const FieldInfo* RecordLayout::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : &fields_[it->second];
}

namespace detail {

std::string IndexStep(size_t i) {
    std::string step = "[";
    step += std::to_string(i);
    step += ']';
    return step;
}

// Accepts only JSON integers: 3.0 is a floating number to the parser and is refused. out is
// written only on success.
bool ReadInt32(const Json& j, int32_t& out, ReadContext& ctx) {
    if (j.is_number_integer()) {
        // Unsigned values above INT64_MAX come out negative here and fail the range check below too.
        if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max()))
            return ctx.Fail("integer " + DescribeJson(j) + " is outside the 32-bit range");
        // The range is compared at 64 bits, before narrowing. Cast first, -2147483649 would wrap
        // to 2147483647 and pass.
        int64_t v = j.get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return ctx.Fail("integer " + DescribeJson(j) + " is outside the 32-bit range");
        out = int32_t(v);
        return true;
    }
    return ctx.Fail("expected an integer, got " + DescribeJson(j));
}

bool ReadFloat(const Json& j, float& out, ReadContext& ctx) {
    if (!j.is_number()) return ctx.Fail("expected a number, got " + DescribeJson(j));
    double v = j.get<double>();
    // Compared as double because converting a value beyond float's range is undefined behaviour.
    // 1e39 is refused, the limit being about 3.4e38; a tiny value such as 1e-60 passes and becomes
    // 0.
    if (std::fabs(v) > double(std::numeric_limits<float>::max()))
        return ctx.Fail("number " + DescribeJson(j) + " is too large for a float");
    out = float(v);
    return true;
}

// The list must have exactly count entries. They go straight into out, so when entry 2 is refused,
// entries 0 and 1 have already been written.
bool ReadFloats(const Json& j, float* out, size_t count, ReadContext& ctx) {
    if (!j.is_array() || j.size() != count)
        return ctx.Fail("expected a list of " + std::to_string(count) + " numbers, got " + DescribeJson(j));
    for (size_t i = 0; i < count; ++i)
        if (!ReadFloat(j[i], out[i], ctx)) return ctx.Inside(detail::IndexStep(i));
    return true;
}

static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes either hex text or a list of three or four numbers; alpha is opaque when left out. List
// values are not clamped, so components below 0 or above 1 go through.
bool ReadColor(const Json& j, Color& out, ReadContext& ctx) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            uint8_t bytes[4] = {0, 0, 0, 255};
            bool ok = true;
            // i steps over pairs of digits, with the '#' shifting each by one: for "#FF8000", i =
            // 0, 2, 4 give bytes 255, 128, 0, and bytes[3] keeps its 255. Nine characters add i =
            // 6, which fills the alpha.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = HexDigit(s[i + 1]), lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
                if (hi < 0 || lo < 0)
                    ok = false;
                else
                    bytes[i / 2] = uint8_t(hi * 16 + lo);
            }
            if (ok) {
                out = Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
                return true;
            }
        }
        return ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + DescribeJson(j));
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float v[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < j.size(); ++i)
            if (!ReadFloat(j[i], v[i], ctx)) return ctx.Inside(detail::IndexStep(i));
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    return ctx.Fail("expected a colour [r, g, b, a] or \"#RRGGBBAA\", got " + DescribeJson(j));
}

// An enumeration may be given by number or by name. Without a registry a number is checked only
// for the 32-bit range, while a name is refused since nothing can translate it.
bool ReadEnum(const std::type_info& type, const Json& j, int32_t& out, ReadContext& ctx) {
    if (j.is_number_integer()) {
        int32_t v = 0;
        if (!ReadInt32(j, v, ctx)) return false;
        // A number that names no value would reach code that indexes tables by it.
        if (ctx.registry && !ctx.registry->EnumHasValue(type, v))
            return ctx.Fail("the number " + std::to_string(v) + " is not a value of this enumeration (" +
                            ctx.registry->EnumNames(type) + ")");
        out = v;
        return true;
    }
    if (j.is_string()) {
        const std::string name = j.get<std::string>();
        if (ctx.registry && ctx.registry->EnumValue(type, name, out)) return true;
        std::string known = ctx.registry ? ctx.registry->EnumNames(type) : std::string();
        return ctx.Fail("unknown value " + DescribeJson(j) +
                        (known.empty() ? "" : " (one of " + known + ")"));
    }
    return ctx.Fail("expected a name or a number, got " + DescribeJson(j));
}

// Must stand before each use of ctx.references, which is null where the caller supplies no
// resolver. The callers chain it with && or || so that the pointer is not touched after a failure.
static bool NeedResolver(ReadContext& ctx) {
    if (ctx.references) return true;
    return ctx.Fail("a reference cannot be read here");
}

static bool RefId(const Json& j, const char* key, std::string& id, ReadContext& ctx) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string())
        return ctx.Fail(std::string("expected {\"") + key + "\": \"...\"}, got " + DescribeJson(j));
    id = it->get<std::string>();
    return true;
}

// Catches misspelt or surplus members that would otherwise be ignored silently. j must already be
// known to be an object, because key() is not available on iterators of other JSON kinds.
static bool OnlyKeys(const Json& j, std::initializer_list<const char*> keys, ReadContext& ctx) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : keys) known = known || it.key() == k;
        if (!known) return ctx.Fail("unknown member \"" + it.key() + "\" in a reference");
    }
    return true;
}

bool ReadObjectRef(const Json& j, Handle<SceneObject>& out, ReadContext& ctx) {
    if (j.is_null()) {
        out.Reset();
        return true;
    }
    std::string id;
    if (!j.is_object() || !RefId(j, "ref", id, ctx) || !OnlyKeys(j, {"ref"}, ctx)) {
        // RefId and OnlyKeys leave a more exact message of their own; this general one is only for
        // a value that was no object at all.
        if (ctx.error.empty()) ctx.Fail("expected {\"ref\": \"id\"}, got " + DescribeJson(j));
        return false;
    }
    return NeedResolver(ctx) && ctx.references->Object(id, out, ctx);
}

// "component" is optional. Without it type stays empty and the resolver has only isA, the test for
// the field's C++ type, to choose by.
bool ReadComponentRef(const Json& j, const std::type_info&, bool (*isA)(const Component&),
                      Handle<Component>& out, ReadContext& ctx) {
    if (j.is_null()) {
        out.Reset();
        return true;
    }
    if (!j.is_object())
        return ctx.Fail("expected {\"ref\": \"id\", \"component\": \"Type\"}, got " + DescribeJson(j));
    std::string id, type;
    if (!RefId(j, "ref", id, ctx) || !OnlyKeys(j, {"ref", "component"}, ctx)) return false;
    if (j.contains("component") && !RefId(j, "component", type, ctx)) return false;
    return NeedResolver(ctx) && ctx.references->ComponentOf(id, type, isA, out, ctx);
}

// The asset is obtained while the field is being read, through the resolver, and the field shares
// ownership of it.
bool ReadAssetRef(const Json& j, std::shared_ptr<DataAsset>& out, ReadContext& ctx) {
    if (j.is_null()) {
        out.reset();
        return true;
    }
    std::string name;
    if (!j.is_object() || !RefId(j, "asset", name, ctx) || !OnlyKeys(j, {"asset"}, ctx)) {
        if (ctx.error.empty()) ctx.Fail("expected {\"asset\": \"name\"}, got " + DescribeJson(j));
        return false;
    }
    return NeedResolver(ctx) && ctx.references->Asset(name, out, ctx);
}

// Stands in for the C++ type test where a bound call names its component type in the data: there
// is no field type to satisfy.
static bool AnyComponent(const Component&) {
    return true;
}

// The kind comes from the operation, not from the JSON. A Float operation therefore accepts 3,
// while an Int operation refuses 3.5.
static bool ReadArgument(const Json& j, ArgKind kind, CallArg& out, ReadContext& ctx) {
    out.kind = kind;
    switch (kind) {
    case ArgKind::Bool:
        return FieldCodec<bool>::Read(j, out.b, ctx);
    case ArgKind::Int:
        return ReadInt32(j, out.i, ctx);
    case ArgKind::Float:
        return ReadFloat(j, out.f, ctx);
    case ArgKind::String:
        return FieldCodec<std::string>::Read(j, out.s, ctx);
    case ArgKind::Object:
        // Fixed in the data it would be a reference that a copied tree must remap; only the invoker
        // passes one.
        return ctx.Fail("a scene-object argument comes from the caller and cannot be fixed in the data");
    case ArgKind::None:
        break;
    }
    return ctx.Fail("the operation takes no argument");
}

// Each entry is checked in order: shape, component type, operation, argument, and the target last.
// The list is gathered in a local vector, so a refused entry leaves out as it was.
bool ReadBoundCalls(const Json& j, ArgKind invokerArg, std::vector<BoundCall>& out, ReadContext& ctx) {
    if (!j.is_array()) return ctx.Fail("expected a list of calls, got " + DescribeJson(j));
    std::vector<BoundCall> calls;
    for (size_t i = 0; i < j.size(); ++i) {
        const Json& e = j[i];
        const std::string at = detail::IndexStep(i);
        std::string id, type, call;
        if (!e.is_object()) {
            ctx.Fail("expected {\"ref\", \"component\", \"call\"}, got " + DescribeJson(e));
            return ctx.Inside(at);
        }
        if (!RefId(e, "ref", id, ctx) || !RefId(e, "component", type, ctx) || !RefId(e, "call", call, ctx) ||
            !OnlyKeys(e, {"ref", "component", "call", "argument"}, ctx))
            return ctx.Inside(at);
        const ComponentType* t = ctx.registry ? ctx.registry->Find(type) : nullptr;
        if (!t) {
            ctx.Fail("unknown component \"" + type + "\"");
            return ctx.Inside(at);
        }
        BoundCall bound;
        bound.operation = t->FindOperation(call);
        if (!bound.operation) {
            ctx.Fail(type + " has no operation \"" + call + "\"");
            return ctx.Inside(at);
        }
        const ArgKind wants = bound.operation->arg;
        auto arg = e.find("argument");
        if (arg != e.end()) {
            if (!ReadArgument(*arg, wants, bound.argument, ctx)) return ctx.Inside(at + ".argument");
            // Marks the argument as decided by the data rather than by the invoker. An operation
            // without an argument is marked too, further down.
            bound.fixedArgument = true;
        } else if (wants != ArgKind::None && wants != invokerArg) {
            ctx.Fail(type + "." + call + " takes " + ArgKindName(wants) + ": give it an \"argument\"");
            return ctx.Inside(at);
        } else if (wants == ArgKind::None) {
            bound.fixedArgument = true; // nothing to pass on
        }
        if (!NeedResolver(ctx) || !ctx.references->ComponentOf(id, type, &AnyComponent, bound.target, ctx))
            return ctx.Inside(at);
        calls.push_back(std::move(bound));
    }
    out = std::move(calls);
    return true;
}

// Looks the component up by its C++ type in the newest library's registry. The result is empty
// when there is no library or the type is not registered, so callers must allow for that.
static std::string ComponentName(const Component& c) {
    AssetLibrary* lib = AssetLibrary::Current();
    const ComponentType* t = lib ? lib->Registry().Find(typeid(c)) : nullptr;
    return t ? t->name : std::string();
}

// Writes the object's Path(), not the id it had in a designer file.
void WriteObjectRef(const SceneObject* o, JsonWriter& w) {
    if (!o) return w.Null();
    w.BeginObject();
    w.Key("ref");
    w.String(o->Path());
    w.EndObject();
}

void WriteComponentRef(const Component* c, JsonWriter& w) {
    if (!c) return w.Null();
    w.BeginObject();
    w.Key("ref");
    w.String(c->Object().Path());
    std::string type = ComponentName(*c);
    if (!type.empty()) {
        w.Key("component");
        w.String(type);
    }
    w.EndObject();
}

// A target that no longer resolves still gets its entry, with a null "ref" and no "component", so
// the list keeps its length and order.
void WriteBoundCalls(const std::vector<BoundCall>& calls, JsonWriter& w) {
    w.BeginArray();
    for (const BoundCall& c : calls) {
        Component* target = c.target.Get();
        w.BeginObject();
        w.Key("ref");
        if (target)
            w.String(target->Object().Path());
        else
            w.Null();
        if (target) {
            w.Key("component");
            w.String(ComponentName(*target));
        }
        w.Key("call");
        w.String(c.operation ? c.operation->name : "");
        w.EndObject();
    }
    w.EndArray();
}

// Fields are read in layout order, whatever the order in the file. Members the file leaves out
// keep the value the record already has, and after a failure the fields read before it stay
// changed.
bool ReadRecord(const RecordLayout& layout, void* record, const Json& j, ReadContext& ctx) {
    if (!j.is_object()) return ctx.Fail("expected an object, got " + DescribeJson(j));
    size_t matched = 0;
    for (const FieldInfo& f : layout.Fields()) {
        auto it = j.find(f.name);
        if (it == j.end()) continue;
        ++matched;
        if (!f.access->Read(record, *it, ctx)) return ctx.Inside("." + f.name);
    }
    // Field names are unique in a layout, so matched equals the number of known members, and the
    // search for a stranger runs only when the counts differ: 2 matched of 3 present means one is
    // unknown. Modes other than Designer ignore such members.
    if (ctx.mode == ReadContext::Mode::Designer && matched < j.size()) {
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!layout.Find(it.key())) return ctx.Fail("unknown member \"" + it.key() + "\"");
    }
    return true;
}

// Writes each field of the layout, including ones still at their default, in the order ReadRecord
// reads them.
void WriteRecord(const RecordLayout& layout, const void* record, JsonWriter& w) {
    w.BeginObject();
    for (const FieldInfo& f : layout.Fields()) {
        w.Key(f.name);
        f.access->Write(record, w);
    }
    w.EndObject();
}

// Called on a copied record, whose references still point into the original tree, with the table
// leading to the copies. The two HasReferences tests only spare work.
void RemapRecord(const RecordLayout& layout, void* record, const RemapTable& table) {
    if (!layout.HasReferences()) return;
    for (const FieldInfo& f : layout.Fields())
        if (f.access->HasReferences()) f.access->Remap(record, table);
}

} // namespace detail

// An empty reference is written as null. Otherwise the name goes to the resolver, which fills out
// with the template itself.
bool FieldCodec<TemplateRef>::Read(const Json& j, TemplateRef& out, ReadContext& ctx) {
    if (j.is_null()) {
        out = TemplateRef();
        return true;
    }
    std::string name;
    if (!j.is_object() || !detail::RefId(j, "template", name, ctx) ||
        !detail::OnlyKeys(j, {"template"}, ctx)) {
        if (ctx.error.empty()) ctx.Fail("expected {\"template\": \"name\"}, got " + DescribeJson(j));
        return false;
    }
    return detail::NeedResolver(ctx) && ctx.references->TemplateNamed(name, out, ctx);
}

void FieldCodec<TemplateRef>::Write(const TemplateRef& t, JsonWriter& w) {
    if (!t) return w.Null();
    w.BeginObject();
    w.Key("template");
    w.String(t.Name());
    w.EndObject();
}

// Unlike a template, a sprite is not fetched: the resolver only approves the name, and the name is
// all that is stored. It is assigned after the check, so a refused name leaves out untouched.
bool FieldCodec<SpriteRef>::Read(const Json& j, SpriteRef& out, ReadContext& ctx) {
    if (j.is_null()) {
        out = SpriteRef();
        return true;
    }
    std::string name;
    if (!j.is_object() || !detail::RefId(j, "sprite", name, ctx) || !detail::OnlyKeys(j, {"sprite"}, ctx)) {
        if (ctx.error.empty()) ctx.Fail("expected {\"sprite\": \"name\"}, got " + DescribeJson(j));
        return false;
    }
    if (!detail::NeedResolver(ctx) || !ctx.references->Sprite(name, ctx)) return false;
    out.name = name;
    return true;
}

void FieldCodec<SpriteRef>::Write(const SpriteRef& s, JsonWriter& w) {
    if (!s) return w.Null();
    w.BeginObject();
    w.Key("sprite");
    w.String(s.name);
    w.EndObject();
}

} // namespace np
