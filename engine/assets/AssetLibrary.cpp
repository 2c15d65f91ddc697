// Loading designer files. A file goes through three passes before anything of it exists:
//   1. parse      the text must be JSON
//   2. structure  every object's keys, transform and component types are known; ids are unique; an
//                 object that is a copy of a template is expanded into the template's checked plans,
//                 with the copy's overrides laid over them
//   3. fields     every field is known and its value reads (into a scratch value); every reference
//                 resolves against the file's own ids, the data assets, the templates and the sprites
// Only then is the tree built (objects, then components, then every field), so a refused file leaves
// nothing behind. A template is checked once, when it is first loaded, and then built as often as asked.
//
// Inside a file, the objects of a copy are named by the copy's id, "/" and their id in the template
// ("yellow/start"). A component's fields come in layers: the template's own, whose references are
// read in the copy's names, then the file's overrides, read in the file's names; a later layer's
// field replaces an earlier one's.
#include "engine/assets/AssetLibrary.h"

#include "engine/core/Files.h"
#include "engine/core/Log.h"

#include <string_view>

namespace np {

using namespace std::string_view_literals; // comparing keys: the length first, no strlen

namespace detail {
// One source of a component's fields: a JSON object of the parsed document (or of a template's), and
// the prefix that the ids of its references are read under.
struct FieldLayer {
    const Json* data = nullptr;
    std::string scope;
};

struct ComponentPlan {
    const ComponentType* type = nullptr;
    bool enabled = true;
    // The component's own fields, then each override. The own layer is kept apart: most components
    // have no override, and a list per component would cost an allocation each on every load.
    FieldLayer own;
    std::vector<FieldLayer> overrides;

    template <class Visit>
    void ForEachLayer(Visit&& visit) const {
        visit(own);
        for (const FieldLayer& layer : overrides) visit(layer);
    }
};

struct ObjectPlan {
    std::string id;
    std::string name;
    std::string tag = "Untagged";
    int32_t layer = 0;
    bool active = true;
    Vec3 position{0};
    Vec3 rotation{0}; // Euler angles in degrees
    Vec3 scale{1};
    int parent = -1; // index of the parent plan; objects are listed parents first
    std::vector<ComponentPlan> components;
};
} // namespace detail

using detail::ComponentPlan;
using detail::FieldLayer;
using detail::ObjectPlan;

Template::Template() = default;
Template::~Template() = default;
Template::Template(Template&&) noexcept = default;
Template& Template::operator=(Template&&) noexcept = default;
size_t Template::ObjectCount() const {
    return objects_.size();
}

namespace {

AssetLibrary* g_current = nullptr;

std::string ObjectLabel(const ObjectPlan& p) {
    if (!p.id.empty()) return "object \"" + p.id + "\"";
    return "object named \"" + p.name + "\"";
}

[[noreturn]] void Refuse(const std::string& file, const std::string& where, const std::string& what) {
    throw AssetError(file + ": " + where + ": " + what);
}

std::string FieldLabel(const ObjectPlan& p, const ComponentPlan& c, const std::string& field,
                       const std::string& below) {
    return ObjectLabel(p) + ", component " + c.type->name + ", field \"" + field + below + "\"";
}

// "fields" holds designer fields whose names the component's own keys already use (a field called
// "type", say): {"type": "Product", "fields": {"type": "Type_3"}}.
bool IsReservedComponentKey(const std::string& key) {
    return key == "type"sv || key == "enabled"sv || key == "fields"sv;
}

// The separator between a copy's id and the ids inside it.
constexpr char COPY_SEPARATOR = '/';

// Calls visit(name, value) for every designer field of a component's JSON, in file order: its own keys
// first, then those of its "fields" object.
template <class Visit>
void ForEachField(const Json& component, Visit&& visit) {
    const Json* nested = nullptr; // met on the way, instead of looked up again
    for (auto it = component.begin(); it != component.end(); ++it) {
        const std::string& key = it.key();
        if (key == "fields"sv)
            nested = &*it;
        else if (!IsReservedComponentKey(key))
            visit(key, *it);
    }
    if (nested && nested->is_object())
        for (auto it = nested->begin(); it != nested->end(); ++it) visit(it.key(), *it);
}

} // namespace

// The components made by a build, all in one list: an object's are the `first[i]` .. `first[i + 1]`.
struct BuiltComponents {
    std::vector<size_t> first;
    std::vector<Component*> all;
    Component* At(size_t object, size_t k) const { return all[first[object] + k]; }
};

struct LoaderAccess {
    // Resolves references of one file: against its plan while checking, against the built objects after.
    class Resolver final : public ReferenceResolver {
      public:
        Resolver(AssetLibrary& library, const Template& plan) : library_(library), plan_(plan) {}
        const std::vector<SceneObject*>* objects = nullptr; // null while checking
        const BuiltComponents* components = nullptr;
        bool allowObjects = true; // data assets cannot point into a scene
        std::string_view scope;   // the prefix of the layer being read (see FieldLayer)

        bool Object(const std::string& id, Handle<SceneObject>& out, ReadContext& ctx) override {
            size_t index;
            if (!Find(id, index, ctx)) return false;
            out = objects ? Handle<SceneObject>((*objects)[index]) : Handle<SceneObject>();
            return true;
        }

        bool ComponentOf(const std::string& id, const std::string& typeName, bool (*isA)(const Component&),
                         Handle<Component>& out, ReadContext& ctx) override {
            size_t index;
            if (!Find(id, index, ctx)) return false;
            const ComponentRegistry& registry = library_.Registry();
            const ObjectPlan& p = plan_.objects_[index];
            for (size_t k = 0; k < p.components.size(); ++k) {
                const ComponentType* t = p.components[k].type;
                if (!typeName.empty() && t->name != typeName) continue;
                if (!registry.TypeIsA(*t, isA)) {
                    if (typeName.empty()) continue;
                    return ctx.Fail("component " + typeName + " is not of the type this field takes");
                }
                out = components ? Handle<Component>(components->At(index, k)) : Handle<Component>();
                return true;
            }
            if (typeName.empty())
                return ctx.Fail(ObjectLabel(p) + " has no component of the type this field takes");
            if (!registry.Find(typeName)) return ctx.Fail("unknown component \"" + typeName + "\"");
            return ctx.Fail(ObjectLabel(p) + " has no component " + typeName);
        }

        bool Asset(const std::string& name, std::shared_ptr<DataAsset>& out, ReadContext& ctx) override {
            try {
                out = library_.LoadAsset(name);
                return true;
            } catch (const AssetError& e) {
                return ctx.Fail("data asset \"" + name + "\" refused: " + e.what());
            }
        }

        bool TemplateNamed(const std::string& name, TemplateRef& out, ReadContext& ctx) override {
            try {
                out = library_.LoadTemplate(name);
                return true;
            } catch (const AssetError& e) {
                return ctx.Fail("template \"" + name + "\" refused: " + e.what());
            }
        }

        bool Sprite(const std::string& name, ReadContext& ctx) override {
            if (!library_.HasSprite(name)) return ctx.Fail("no sprite \"" + name + "\" in sprites.json");
            return true;
        }

      private:
        bool Find(const std::string& id, size_t& index, ReadContext& ctx) {
            if (!allowObjects) return ctx.Fail("a data asset cannot refer to scene objects");
            auto it = scope.empty() ? plan_.ids_.find(id) : plan_.ids_.find(std::string(scope) + id);
            if (it == plan_.ids_.end()) return ctx.Fail("no object with id \"" + id + "\" in this file");
            index = it->second;
            return true;
        }
        AssetLibrary& library_;
        const Template& plan_;
    };

    static void ReadTransform(const Json& j, ObjectPlan& p, const std::string& file) {
        if (!j.is_object()) Refuse(file, ObjectLabel(p) + ", field \"transform\"", "expected an object");
        ReadContext ctx;
        for (auto it = j.begin(); it != j.end(); ++it) {
            Vec3* target = it.key() == "position"sv   ? &p.position
                           : it.key() == "rotation"sv ? &p.rotation
                           : it.key() == "scale"sv    ? &p.scale
                                                    : nullptr;
            if (!target)
                Refuse(file, ObjectLabel(p) + ", field \"transform." + it.key() + "\"", "unknown field");
            if (!FieldCodec<Vec3>::Read(*it, *target, ctx))
                Refuse(file, ObjectLabel(p) + ", field \"transform." + it.key() + ctx.where + "\"",
                       ctx.error);
        }
    }

    // The keys an object and an override share: name, tag, layer, active flag and transform. False
    // when `key` is none of them.
    static bool ReadObjectKey(const std::string& key, const Json& value, ObjectPlan& p,
                              const std::string& file) {
        // Built only when refusing: a load that passes its checks makes no message text.
        auto where = [&] { return ObjectLabel(p) + ", field \"" + key + "\""; };
        ReadContext ctx;
        if (key == "name"sv) {
            if (!value.is_string()) Refuse(file, where(), "expected a text");
            p.name = value.get<std::string>();
        } else if (key == "tag"sv) {
            if (!FieldCodec<std::string>::Read(value, p.tag, ctx)) Refuse(file, where(), ctx.error);
        } else if (key == "layer"sv) {
            if (!FieldCodec<int32_t>::Read(value, p.layer, ctx)) Refuse(file, where(), ctx.error);
            if (p.layer < 0 || p.layer > 31) Refuse(file, where(), "a layer is from 0 to 31");
        } else if (key == "active"sv) {
            if (!FieldCodec<bool>::Read(value, p.active, ctx)) Refuse(file, where(), ctx.error);
        } else if (key == "transform"sv) {
            ReadTransform(value, p, file);
        } else {
            return false;
        }
        return true;
    }

    // The id first, so that every later message can name the object.
    static std::string ReadId(const Json& j, const std::string& file) {
        auto it = j.find("id");
        if (it == j.end()) return {};
        if (!it->is_string() || it->get_ref<const std::string&>().empty())
            Refuse(file, "an object", "field \"id\": expected a non-empty text, got " + DescribeJson(*it));
        std::string id = it->get<std::string>();
        if (id.find(COPY_SEPARATOR) != std::string::npos)
            Refuse(file, "object \"" + id + "\"",
                   "an id cannot hold \"/\": it joins a copy's id to the ids inside the copy");
        return id;
    }

    static void AddId(Template& plan, const std::string& id, size_t index, const std::string& file) {
        if (!plan.ids_.emplace(id, index).second)
            Refuse(file, "object \"" + id + "\"", "the id is used twice in this file");
    }

    // Reads an object and its children, depth first, parents before their children. A loop rather
    // than a recursion, since a file may nest objects as deep as it likes.
    static void ReadTree(AssetLibrary& lib, Template& plan, const Json& root, const std::string& file) {
        struct Pending {
            const Json* object;
            int parent;
            size_t depth;
        };
        std::vector<Pending> pending{{&root, -1, 1}};
        while (!pending.empty()) {
            const Pending next = pending.back();
            pending.pop_back();
            const int index = int(plan.objects_.size());
            const Json* children = ReadObject(lib, plan, *next.object, next.parent, file);
            if (!children || children->empty()) continue;
            // The running scene walks its trees recursively (activation, destruction, drawing).
            if (next.depth >= AssetLibrary::MAX_OBJECT_DEPTH)
                Refuse(file, ObjectLabel(plan.objects_[size_t(index)]) + ", field \"children\"",
                       "objects nest deeper than " + std::to_string(AssetLibrary::MAX_OBJECT_DEPTH) +
                           " levels");
            for (auto it = children->rbegin(); it != children->rend(); ++it)
                pending.push_back({&*it, index, next.depth + 1});
        }
    }

    // Adds one object to the plan; returns its list of children, if it has one.
    static const Json* ReadObject(AssetLibrary& lib, Template& plan, const Json& j, int parent,
                                  const std::string& file) {
        ObjectPlan p;
        p.parent = parent;
        if (!j.is_object()) Refuse(file, "an object", "expected a JSON object, got " + DescribeJson(j));
        p.id = ReadId(j, file);
        if (j.contains("template")) {
            ReadCopy(lib, plan, j, p.id, parent, file);
            return nullptr;
        }
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string()) Refuse(file, ObjectLabel(p) + ", field \"name\"", "expected a text");
            p.name = it->get<std::string>();
        } else {
            p.name = p.id;
        }
        const Json* components = nullptr;
        const Json* children = nullptr;
        ReadContext ctx;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            auto where = [&] { return ObjectLabel(p) + ", field \"" + key + "\""; };
            if (key == "id"sv || key == "name"sv) continue;
            if (ReadObjectKey(key, *it, p, file)) continue;
            if (key == "components"sv) {
                if (!it->is_array()) Refuse(file, where(), "expected a list of components");
                components = &*it;
            } else if (key == "children"sv) {
                if (!it->is_array()) Refuse(file, where(), "expected a list of objects");
                children = &*it;
            } else if (key == "overrides"sv) {
                Refuse(file, where(), "only a copy of a template (an object with \"template\") has overrides");
            } else {
                Refuse(file, where(), "unknown field");
            }
        }
        if (components) {
            p.components.reserve(components->size());
            for (size_t k = 0; k < components->size(); ++k) {
                const Json& c = (*components)[k];
                auto where = [&] { return ObjectLabel(p) + ", component " + std::to_string(k); };
                if (!c.is_object()) Refuse(file, where(), "expected a JSON object, got " + DescribeJson(c));
                auto type = c.find("type");
                if (type == c.end() || !type->is_string())
                    Refuse(file, where(), "field \"type\": expected the component's type name");
                ComponentPlan cp;
                cp.type = lib.registry_->Find(type->get_ref<const std::string&>());
                if (!cp.type)
                    Refuse(file, ObjectLabel(p), "unknown component \"" + type->get<std::string>() + "\"");
                if (auto en = c.find("enabled"); en != c.end()) {
                    if (!FieldCodec<bool>::Read(*en, cp.enabled, ctx))
                        Refuse(file, ObjectLabel(p) + ", component " + cp.type->name + ", field \"enabled\"",
                               ctx.error);
                }
                cp.own.data = &c;
                p.components.push_back(std::move(cp));
            }
        }
        const size_t index = plan.objects_.size();
        if (!p.id.empty()) AddId(plan, p.id, index, file);
        plan.objects_.push_back(std::move(p));
        return children;
    }

    // An object that is a copy of a template: the template's objects, named under the copy's id, with
    // the copy's own keys laid over the template's root and its overrides over the objects they name.
    static void ReadCopy(AssetLibrary& lib, Template& plan, const Json& j, const std::string& id, int parent,
                         const std::string& file) {
        if (id.empty())
            Refuse(file, "a copy of a template", "needs an \"id\", which names the objects inside it");
        const std::string label = "object \"" + id + "\"";
        const Json& nameJson = j["template"];
        if (!nameJson.is_string()) Refuse(file, label + ", field \"template\"", "expected a template's name");
        const std::string name = nameJson.get<std::string>();
        if (lib.compiling_.count(name))
            Refuse(file, label + ", field \"template\"", "template \"" + name + "\" holds a copy of itself");
        std::shared_ptr<const Template> source;
        try {
            source = lib.TemplatePlan(name);
        } catch (const AssetError& e) {
            Refuse(file, label + ", field \"template\"", "template \"" + name + "\" refused: " + e.what());
        }
        if (source->objects_.empty()) Refuse(file, label, "template \"" + name + "\" holds no object");
        plan.sources_.push_back(source);

        const size_t base = plan.objects_.size();
        const std::string prefix = id + COPY_SEPARATOR;
        for (const ObjectPlan& from : source->objects_) {
            ObjectPlan p = from;
            if (!p.id.empty()) p.id = prefix + p.id;
            p.parent = from.parent < 0 ? parent : int(base) + from.parent;
            for (ComponentPlan& c : p.components) {
                c.own.scope = prefix + c.own.scope;
                for (FieldLayer& layer : c.overrides) layer.scope = prefix + layer.scope;
            }
            plan.objects_.push_back(std::move(p));
        }
        plan.objects_[base].id = id;
        AddId(plan, id, base, file);
        // None of these can clash (each starts with this copy's id, which is new here), so the order
        // in which they are taken does not change what a refusal names.
        for (const auto& [inner, index] : source->ids_) AddId(plan, prefix + inner, base + index, file);

        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            if (key == "id"sv || key == "template"sv) continue;
            if (ReadObjectKey(key, *it, plan.objects_[base], file)) continue;
            if (key == "overrides"sv) {
                ReadOverrides(lib, plan, *source, base, *it, label, file);
            } else if (key == "components"sv || key == "children"sv) {
                Refuse(file, label + ", field \"" + key + "\"",
                       "a copy takes its components and children from its template; change them under "
                       "\"overrides\"");
            } else {
                Refuse(file, label + ", field \"" + key + "\"", "unknown field");
            }
        }
    }

    // "overrides": {"<id in the template>": {"transform": ..., "<Component type>": {fields}, ...}}
    static void ReadOverrides(AssetLibrary& lib, Template& plan, const Template& source, size_t base,
                              const Json& overrides, const std::string& label, const std::string& file) {
        if (!overrides.is_object())
            Refuse(file, label + ", field \"overrides\"",
                   "expected an object of the template's ids, each with what changes");
        for (auto it = overrides.begin(); it != overrides.end(); ++it) {
            const std::string where = label + ", override \"" + it.key() + "\"";
            auto found = source.ids_.find(it.key());
            if (found == source.ids_.end())
                Refuse(file, where, "template \"" + source.name_ + "\" has no object with this id");
            if (!it->is_object())
                Refuse(file, where, "expected an object of object keys and component types");
            ObjectPlan& target = plan.objects_[base + found->second];
            for (auto k = it->begin(); k != it->end(); ++k) {
                if (ReadObjectKey(k.key(), *k, target, file)) continue;
                ReadComponentOverride(lib, target, k.key(), *k, where, file);
            }
        }
    }

    static void ReadComponentOverride(AssetLibrary& lib, ObjectPlan& target, const std::string& typeName,
                                      const Json& fields, const std::string& where, const std::string& file) {
        const std::string here = where + ", " + typeName;
        if (!lib.registry_->Find(typeName)) Refuse(file, here, "neither an object key nor a component type");
        ComponentPlan* component = nullptr;
        int count = 0;
        for (ComponentPlan& c : target.components)
            if (c.type->name == typeName && count++ == 0) component = &c;
        if (count == 0) Refuse(file, here, ObjectLabel(target) + " has no component " + typeName);
        if (count > 1)
            Refuse(file, here,
                   ObjectLabel(target) + " has " + std::to_string(count) + " components " + typeName +
                       "; an override cannot tell them apart");
        if (!fields.is_object()) Refuse(file, here, "expected an object of fields");
        if (fields.contains("type"))
            Refuse(file, here + ", field \"type\"", "a field called \"type\" goes under \"fields\"");
        if (auto en = fields.find("enabled"); en != fields.end()) {
            ReadContext ctx;
            if (!FieldCodec<bool>::Read(*en, component->enabled, ctx))
                Refuse(file, here + ", field \"enabled\"", ctx.error);
        }
        component->overrides.push_back({&fields, {}});
    }

    static void CheckFields(AssetLibrary& lib, Template& plan) {
        Resolver resolver(lib, plan);
        ReadContext ctx;
        ctx.registry = lib.registry_;
        ctx.references = &resolver;
        ctx.checkOnly = true;
        for (const ObjectPlan& p : plan.objects_) {
            for (const ComponentPlan& c : p.components) {
                c.ForEachLayer([&](const FieldLayer& layer) {
                    resolver.scope = layer.scope;
                    if (auto nested = layer.data->find("fields"); nested != layer.data->end()) {
                        if (!nested->is_object())
                            Refuse(plan.file_, FieldLabel(p, c, "fields", ""),
                                   "expected an object of fields");
                        for (auto it = nested->begin(); it != nested->end(); ++it)
                            if (!IsReservedComponentKey(it.key()) && layer.data->contains(it.key()))
                                Refuse(plan.file_, FieldLabel(p, c, it.key(), ""), "given twice");
                    }
                    ForEachField(*layer.data, [&](const std::string& name, const Json& value) {
                        const FieldInfo* f = c.type->fields.Find(name);
                        if (!f) Refuse(plan.file_, FieldLabel(p, c, name, ""), "unknown field");
                        if (!f->access->Check(value, ctx))
                            Refuse(plan.file_, FieldLabel(p, c, name, ctx.where), ctx.error);
                    });
                });
            }
        }
    }
};

AssetLibrary::AssetLibrary(const ComponentRegistry& registry, std::string root)
    : registry_(&registry), root_(std::move(root)) {
    previous_ = g_current;
    g_current = this;
}

AssetLibrary::~AssetLibrary() {
    UnloadAssets();
    if (g_current == this) g_current = previous_;
}

AssetLibrary* AssetLibrary::Current() {
    return g_current;
}

bool IsSafeAssetName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part) {
            bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-' || c == '.' || c == ' ';
            if (!ok) return false;
        }
        start = end + 1;
    }
    return true;
}

std::string AssetLibrary::ReadFile(const std::string& file) const {
    try {
        return ReadRegularFile(root_ + "/" + file, MAX_FILE_BYTES, file);
    } catch (const FileError& e) {
        throw AssetError(e.what());
    }
}

std::shared_ptr<Template> AssetLibrary::Compile(std::string_view text, std::string file, bool singleTree) {
    auto plan = std::make_shared<Template>();
    plan->file_ = file;
    plan->library_ = this;
    auto doc = std::make_shared<Json>();
    try {
        *doc = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        throw AssetError(file + ": not valid JSON: " + e.what());
    }
    plan->document_ = doc;
    if (singleTree) {
        LoaderAccess::ReadTree(*this, *plan, *doc, file);
    } else {
        if (!doc->is_object()) throw AssetError(file + ": expected a scene object with \"objects\"");
        for (auto it = doc->begin(); it != doc->end(); ++it) {
            if (it.key() == "name"sv) {
                if (!it->is_string()) throw AssetError(file + ": field \"name\": expected a text");
                plan->name_ = it->get<std::string>();
            } else if (it.key() == "objects"sv) {
                if (!it->is_array())
                    throw AssetError(file + ": field \"objects\": expected a list of objects");
            } else {
                throw AssetError(file + ": field \"" + it.key() + "\": unknown field");
            }
        }
        if (auto objects = doc->find("objects"); objects != doc->end()) {
            plan->objects_.reserve(objects->size()); // at least one plan each, most with an id
            plan->ids_.reserve(objects->size());
            for (const Json& o : *objects) LoaderAccess::ReadTree(*this, *plan, o, file);
        }
    }
    LoaderAccess::CheckFields(*this, *plan);
    return plan;
}

SceneObject* AssetLibrary::Build(const Template& plan, Transform* parent) {
    Runtime& rt = Runtime::Get();
    std::vector<SceneObject*> objects(plan.objects_.size());
    BuiltComponents components;
    components.first.reserve(plan.objects_.size() + 1);
    size_t componentCount = 0;
    for (const ObjectPlan& p : plan.objects_) componentCount += p.components.size();
    components.all.reserve(componentCount);
    for (size_t i = 0; i < plan.objects_.size(); ++i) {
        const ObjectPlan& p = plan.objects_[i];
        Transform* under = p.parent >= 0 ? &objects[size_t(p.parent)]->GetTransform() : parent;
        SceneObject& o = rt.CreateObject(p.name, under);
        o.tag = p.tag;
        o.layer = p.layer;
        o.GetTransform().SetLocalPosition(p.position);
        o.GetTransform().SetLocalEulerAngles(p.rotation);
        o.GetTransform().SetLocalScale(p.scale);
        if (!p.active) o.SetActive(false);
        objects[i] = &o;
        components.first.push_back(components.all.size());
        o.ReserveComponents(p.components.size());
        for (const ComponentPlan& c : p.components) {
            Component& made = c.type->add(o);
            if (!c.enabled) made.SetEnabled(false);
            components.all.push_back(&made);
        }
    }
    components.first.push_back(components.all.size());
    LoaderAccess::Resolver resolver(*this, plan);
    resolver.objects = &objects;
    resolver.components = &components;
    ReadContext ctx;
    ctx.registry = registry_;
    ctx.references = &resolver;
    for (size_t i = 0; i < plan.objects_.size(); ++i) {
        const ObjectPlan& p = plan.objects_[i];
        for (size_t k = 0; k < p.components.size(); ++k) {
            const ComponentPlan& c = p.components[k];
            void* self = c.type->self(*components.At(i, k));
            c.ForEachLayer([&](const FieldLayer& layer) {
                resolver.scope = layer.scope;
                ForEachField(*layer.data, [&](const std::string& name, const Json& value) {
                    const FieldInfo* f = c.type->fields.Find(name);
                    // Checked before the build, so this only fails if a data asset changed in between.
                    if (f && !f->access->Read(self, value, ctx))
                        Log::Error(plan.file_ + ": " + FieldLabel(p, c, name, ctx.where) + ": " + ctx.error);
                });
            });
        }
    }
    return objects.empty() ? nullptr : objects.front();
}

// ---- Scenes -------------------------------------------------------------------------------------

void AssetLibrary::BuildScene(Runtime& runtime, std::string_view text, std::string_view fileName) {
    std::shared_ptr<Template> plan = Compile(text, std::string(fileName), false);
    // Inside a scene load the runtime's build is already open; on its own, open one so that hooks
    // still wait for the whole tree.
    runtime.BeginBuild();
    Build(*plan, nullptr);
    runtime.EndBuild();
}

void AssetLibrary::BuildSceneFile(Runtime& runtime, const std::string& file) {
    BuildScene(runtime, ReadFile(file), file);
}

SceneEntry AssetLibrary::SceneFromFile(std::string file, std::string name) {
    if (name.empty()) {
        size_t slash = file.find_last_of('/');
        name = file.substr(slash == std::string::npos ? 0 : slash + 1);
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) name.resize(name.size() - 5);
    }
    return SceneEntry{name, [this, file](Runtime& rt) { BuildSceneFile(rt, file); }, file};
}

std::vector<SceneEntry> AssetLibrary::LoadBuildList() {
    const std::string file = "build.json";
    const std::string text = ReadFile(file);
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::exception& e) {
        throw AssetError(file + ": not valid JSON: " + e.what());
    }
    if (!doc.is_object()) throw AssetError(file + ": expected an object with \"scenes\"");
    std::vector<SceneEntry> entries;
    std::map<std::string, std::string, std::less<>> assetFiles;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() == "scenes") {
            if (!it->is_array()) throw AssetError(file + ": field \"scenes\": expected a list");
            for (size_t i = 0; i < it->size(); ++i) {
                const Json& e = (*it)[i];
                const std::string where = file + ": field \"scenes[" + std::to_string(i) + "]\": ";
                std::string path, name;
                if (e.is_string()) {
                    path = e.get<std::string>();
                } else if (e.is_object() && e.contains("file") && e["file"].is_string()) {
                    path = e["file"].get<std::string>();
                    if (e.contains("name")) {
                        if (!e["name"].is_string()) throw AssetError(where + "\"name\" must be a text");
                        name = e["name"].get<std::string>();
                    }
                } else {
                    throw AssetError(where + "expected a file name or {\"name\", \"file\"}");
                }
                if (!IsSafeAssetName(path))
                    throw AssetError(where + "\"" + path + "\" is not a safe file name");
                entries.push_back(SceneFromFile(path, name));
            }
        } else if (it.key() == "assets") {
            if (!it->is_object())
                throw AssetError(file + ": field \"assets\": expected an object of names and files");
            for (auto a = it->begin(); a != it->end(); ++a) {
                if (!a->is_string() || !IsSafeAssetName(a->get<std::string>()))
                    throw AssetError(file + ": field \"assets." + a.key() + "\": expected a safe file name");
                assetFiles[a.key()] = a->get<std::string>();
            }
        } else {
            throw AssetError(file + ": field \"" + it.key() + "\": unknown field");
        }
    }
    assetFiles_ = std::move(assetFiles);
    return entries;
}

// ---- Templates and copies -----------------------------------------------------------------------

TemplateRef AssetLibrary::LoadTemplate(const std::string& name) {
    return TemplateRef(TemplatePlan(name));
}

std::shared_ptr<Template> AssetLibrary::TemplatePlan(const std::string& name) {
    if (auto it = templates_.find(name); it != templates_.end()) return it->second;
    if (!IsSafeAssetName(name)) throw AssetError("template name \"" + name + "\" is not a safe file name");
    const std::string file = "templates/" + name + ".json";
    const std::string text = ReadFile(file);
    // Listed before it is checked, so that a template that refers to itself finds itself.
    auto placeholder = std::make_shared<Template>();
    templates_[name] = placeholder;
    // While it is checked, a copy of it inside itself would never end: ReadCopy refuses one.
    compiling_.insert(name);
    try {
        std::shared_ptr<Template> plan = Compile(text, file, true);
        *placeholder = std::move(*plan);
        placeholder->name_ = name;
    } catch (...) {
        compiling_.erase(name);
        templates_.erase(name);
        throw;
    }
    compiling_.erase(name);
    return placeholder;
}

TemplateRef AssetLibrary::TemplateFromText(std::string_view text, std::string name) {
    std::shared_ptr<Template> plan = Compile(text, name, true);
    plan->name_ = name;
    return TemplateRef(plan);
}

// A copy's creation hooks run inside the copying call. A hook that copies the very template (or tree)
// being copied would make a copy whose hook copies it again, until the stack runs out: such a copy is
// refused, with the template named.
struct AssetLibrary::CopyInProgress {
    CopyInProgress(AssetLibrary& library, const Template* source, const SceneObject* sourceObject)
        : library_(library) {
        library_.copying_.push_back({source, sourceObject, nullptr});
    }
    ~CopyInProgress() { library_.copying_.pop_back(); }
    void SetCopy(const SceneObject* copy) { library_.copying_.back().copy = copy; }

  private:
    AssetLibrary& library_;
};

bool AssetLibrary::BeingCopied(const Template* source) const {
    for (const Copying& c : copying_)
        if (c.source == source) return true;
    return false;
}

// Whether `object` is, or holds, an object being copied or a copy being made: copying it would copy
// the hook that asks for it.
bool AssetLibrary::Encloses(const SceneObject& object) const {
    for (const Copying& c : copying_)
        for (const SceneObject* o : {c.sourceObject, c.copy})
            for (const Transform* t = o ? &o->GetTransform() : nullptr; t; t = t->Parent())
                if (&t->Object() == &object) return true;
    return false;
}

SceneObject* AssetLibrary::Instantiate(const TemplateRef& source, Transform* parent) {
    return Copy(source, parent, nullptr);
}

SceneObject* AssetLibrary::Instantiate(const TemplateRef& source, Transform* parent, const Vec3& position) {
    return Copy(source, parent, &position);
}

// The copy's hooks run inside this call, within the guard that refuses a copy of the same template
// from them: a copy whose hooks ran later, outside it, could copy itself without end.
SceneObject* AssetLibrary::Copy(const TemplateRef& source, Transform* parent, const Vec3* position) {
    const Template* plan = source.Get();
    if (!plan) return nullptr;
    if (BeingCopied(plan)) {
        Log::Error(plan->File() + ": template \"" + plan->Name() +
                   "\" is copied again while its own copy is being made (a component of it copies it at "
                   "its creation): that copy is refused");
        return nullptr;
    }
    CopyInProgress copying(*this, plan, nullptr);
    Runtime& rt = Runtime::Get();
    rt.BeginBuild();
    SceneObject* root = Build(*plan, parent);
    if (root && position) root->GetTransform().SetPosition(*position);
    copying.SetCopy(root);
    rt.EndBuild();
    return root;
}

namespace {
SceneObject& CopyTree(const ComponentRegistry& registry, SceneObject& original, Transform* parent,
                      RemapTable& table, std::vector<std::pair<const ComponentType*, Component*>>& copies) {
    Runtime& rt = original.GetRuntime();
    SceneObject& o = rt.CreateObject(original.name, parent);
    o.tag = original.tag;
    o.layer = original.layer;
    const Transform& from = original.GetTransform();
    o.GetTransform().SetLocalPosition(from.LocalPosition());
    o.GetTransform().SetLocalRotation(from.LocalRotation());
    o.GetTransform().SetLocalScale(from.LocalScale());
    if (!original.ActiveSelf()) o.SetActive(false);
    table[&original] = &o;
    for (const auto& c : original.Components()) {
        const Component& component = *c;
        const ComponentType* t = registry.Find(typeid(component));
        if (!t) {
            Log::Warning("Copy of \"" + original.Path() +
                         "\": a component of an unregistered type is not copied");
            continue;
        }
        Component& made = t->add(o);
        for (const FieldInfo& f : t->fields.Fields()) f.access->Copy(t->selfConst(*c), t->self(made));
        if (!c->Enabled()) made.SetEnabled(false);
        table[c.get()] = &made;
        copies.emplace_back(t, &made);
    }
    // By index: the children list is the original's and does not change while we copy.
    for (size_t i = 0; i < original.GetTransform().ChildCount(); ++i)
        CopyTree(registry, original.GetTransform().Child(i)->Object(), &o.GetTransform(), table, copies);
    return o;
}
} // namespace

SceneObject* AssetLibrary::CopyObject(SceneObject& original, Transform* parent) {
    if (Encloses(original)) {
        Log::Error("Copy of \"" + original.Path() +
                   "\": it holds a tree whose copy is being made (a component copies it at its "
                   "creation): that copy is refused");
        return nullptr;
    }
    CopyInProgress copying(*this, nullptr, &original);
    Runtime& rt = original.GetRuntime();
    RemapTable table;
    std::vector<std::pair<const ComponentType*, Component*>> copies;
    rt.BeginBuild();
    SceneObject& root = CopyTree(*registry_, original, parent, table, copies);
    copying.SetCopy(&root);
    for (const auto& [type, copy] : copies)
        if (type->fields.HasReferences()) detail::RemapRecord(type->fields, type->self(*copy), table);
    rt.EndBuild();
    return &root;
}

SceneObject* Instantiate(const TemplateRef& source, Transform* parent) {
    const Template* t = source.Get();
    if (!t) return nullptr;
    return t->Library() ? t->Library()->Instantiate(source, parent) : nullptr;
}

SceneObject* CopyObject(SceneObject& original, Transform* parent) {
    AssetLibrary* lib = AssetLibrary::Current();
    if (!lib) {
        Log::Error("Copy of \"" + original.Path() + "\": no asset library knows its component types");
        return nullptr;
    }
    return lib->CopyObject(original, parent);
}

// ---- Data assets --------------------------------------------------------------------------------

std::string AssetLibrary::AssetFile(const std::string& name) const {
    auto it = assetFiles_.find(name);
    return it != assetFiles_.end() ? it->second : "data/" + name + ".json";
}

std::shared_ptr<DataAsset> AssetLibrary::LoadAsset(const std::string& name) {
    if (auto it = assets_.find(name); it != assets_.end()) return it->second;
    if (!IsSafeAssetName(name)) throw AssetError("data asset name \"" + name + "\" is not a safe file name");
    if (loadingAssets_.count(name)) throw AssetError("data asset \"" + name + "\" refers back to itself");
    const std::string file = AssetFile(name);
    return AssetFromText(name, ReadFile(file), file);
}

std::shared_ptr<DataAsset> AssetLibrary::AssetFromText(const std::string& name, std::string_view text,
                                                       const std::string& file) {
    if (auto it = assets_.find(name); it != assets_.end()) return it->second;
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::exception& e) {
        throw AssetError(file + ": not valid JSON: " + e.what());
    }
    const std::string label = file + ": data asset \"" + name + "\"";
    if (!doc.is_object()) throw AssetError(label + ": expected a JSON object");
    std::string typeName = name;
    if (auto t = doc.find("type"); t != doc.end()) {
        if (!t->is_string()) throw AssetError(label + ", field \"type\": expected a type name");
        typeName = t->get<std::string>();
    }
    const DataAssetType* type = registry_->FindDataAsset(typeName);
    if (!type) throw AssetError(label + ": unknown data asset type \"" + typeName + "\"");

    std::shared_ptr<DataAsset> asset = type->make();
    asset->name = name;
    Template none;
    LoaderAccess::Resolver resolver(*this, none);
    resolver.allowObjects = false;
    ReadContext ctx;
    ctx.registry = registry_;
    ctx.references = &resolver;
    loadingAssets_.insert(name);
    struct Done {
        std::set<std::string, std::less<>>& set;
        const std::string& name;
        ~Done() { set.erase(name); }
    } done{loadingAssets_, name};
    void* self = type->self(*asset);
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() == "type") continue;
        const FieldInfo* f = type->fields->Find(it.key());
        if (!f) throw AssetError(label + ", field \"" + it.key() + "\": unknown field");
        if (!f->access->Read(self, *it, ctx))
            throw AssetError(label + ", field \"" + it.key() + ctx.where + "\": " + ctx.error);
    }
    if (std::string problem = asset->Validate(); !problem.empty()) throw AssetError(label + ", " + problem);
    assets_[name] = asset;
    loadOrder_.push_back(asset);
    asset->OnLoaded();
    return asset;
}

void AssetLibrary::UnloadAssets() {
    std::vector<std::shared_ptr<DataAsset>> order;
    order.swap(loadOrder_);
    assets_.clear();
    for (auto it = order.rbegin(); it != order.rend(); ++it) (*it)->OnUnloaded();
}

// ---- Sprites ------------------------------------------------------------------------------------

void AssetLibrary::SetSpriteCheck(std::function<bool(std::string_view)> exists) {
    spriteExists_ = std::move(exists);
}

bool AssetLibrary::HasSprite(std::string_view name) const {
    return !spriteExists_ || spriteExists_(name);
}

} // namespace np
