#pragma once
// Designer data: scene files, template files, data assets, sprites and the build list, all JSON under
// one folder (assets/). The library promises:
//
//   - a file is read and checked whole before anything of it is created: a file that is not JSON, names
//     an unknown component or field, gives a field a value of the wrong type, or references an id that
//     the file does not hold is refused with an AssetError naming the file, the object and the field;
//   - objects are built with every designer field set before any hook runs (the runtime's open build);
//   - a template copy, or a copy of a live object, has its references inside the copied tree turned to
//     the copies, while references out of it stay;
//   - a scene (or a template) may hold copies of templates among its objects: {"id": "yellow",
//     "template": "route", "overrides": {"start": {"transform": ...}}}; the objects inside a copy are
//     named "yellow/start" by the file's references, and the copy is checked whole with the file;
//   - a data asset is loaded once, on its first reference, and shared by every reference after that.
//
// A component's designer fields are the keys of its JSON object beside "type" and "enabled"; a field
// whose name is one of those keys goes in a nested object: {"type": "Product", "fields": {"type": "Type_3"}}.
//
//   AssetLibrary(registry, root)            root is the assets folder; the newest library is Current()
//   LoadBuildList()                         build.json: the scenes by build index, and data asset files
//   SceneFromFile(file) / BuildScene(...)   a build-list entry for a scene file / build from text now
//   LoadTemplate(name)                      templates/<name>.json, checked and kept
//   Instantiate(template, parent)           a copy of a template in the running scene
//   CopyObject(object, parent)              a copy of a live object and its children
//                                           (either refused, nullptr, when a creation hook of the copy
//                                           would copy what is being copied again)
//   LoadAsset(name) / Load<T>(name)         data/<name>.json (or the file build.json names), shared
//   UnloadAssets()                          lets every data asset go (its OnUnloaded runs)
//   SetSpriteCheck(exists) / HasSprite(name) which sprite names designer data may use
#include "engine/assets/Registry.h"
#include "engine/core/Runtime.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace np {

// A refused designer file. The message names the file, the object and the field.
class AssetError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class AssetLibrary;

namespace detail {
struct ObjectPlan;
}

// A checked file of objects (a scene, or a template's one tree), ready to be built any number of times.
class Template {
  public:
    Template();
    ~Template();
    Template(Template&&) noexcept;
    Template& operator=(Template&&) noexcept;
    const std::string& Name() const { return name_; }
    const std::string& File() const { return file_; }
    size_t ObjectCount() const;
    AssetLibrary* Library() const { return library_; }

  private:
    friend class AssetLibrary;
    friend struct LoaderAccess;
    std::string name_;
    std::string file_;
    AssetLibrary* library_ = nullptr;
    std::shared_ptr<Json> document_;
    std::vector<std::shared_ptr<const Template>> sources_; // templates copied into this file
    std::vector<detail::ObjectPlan> objects_;
    // Hashed: a scene of thousands of objects looks up every reference here, twice (checked, then
    // built), and a tree of that size would miss the cache at nearly every level.
    std::unordered_map<std::string, size_t> ids_;
};

class AssetLibrary {
  public:
    // How deep the objects of one file may nest.
    static constexpr size_t MAX_OBJECT_DEPTH = 1000;
    // How large one designer file may be (a scene, a template, a data asset, a list).
    static constexpr size_t MAX_FILE_BYTES = size_t(256) << 20;

    AssetLibrary(const ComponentRegistry& registry, std::string root);
    ~AssetLibrary();
    AssetLibrary(const AssetLibrary&) = delete;
    AssetLibrary& operator=(const AssetLibrary&) = delete;

    // The newest library that still exists (nullptr when there is none).
    static AssetLibrary* Current();

    const ComponentRegistry& Registry() const { return *registry_; }
    const std::string& Root() const { return root_; }

    // ---- Scenes -----------------------------------------------------------------------------------
    // Reads build.json. Throws AssetError when it cannot be read.
    std::vector<SceneEntry> LoadBuildList();
    // A build-list entry whose build reads, checks and builds the file (relative to the root).
    SceneEntry SceneFromFile(std::string file, std::string name = {});
    // Builds a scene from its text into the runtime's active scene. Throws AssetError, creating nothing.
    void BuildScene(Runtime& runtime, std::string_view text, std::string_view fileName);
    void BuildSceneFile(Runtime& runtime, const std::string& file);

    // ---- Templates and copies ---------------------------------------------------------------------
    // Throws AssetError.
    TemplateRef LoadTemplate(const std::string& name);
    // A template from its text (tests). Throws AssetError.
    TemplateRef TemplateFromText(std::string_view text, std::string name);
    // The root of the copy, or nullptr for an empty reference. Hooks run before it returns.
    SceneObject* Instantiate(const TemplateRef& source, Transform* parent = nullptr);
    // The same with the copy's root at a world position before its hooks run (an effect starts its
    // burst where it stands when it is enabled).
    SceneObject* Instantiate(const TemplateRef& source, Transform* parent, const Vec3& position);
    // A copy of a live object with its children and registered components (their fields copied). The
    // copy keeps the original's local position, rotation and scale under `parent`.
    SceneObject* CopyObject(SceneObject& original, Transform* parent = nullptr);

    // ---- Data assets ------------------------------------------------------------------------------
    // Throws AssetError.
    std::shared_ptr<DataAsset> LoadAsset(const std::string& name);
    // The same from a text already read (`file` names it in errors); kept and shared like a loaded one.
    std::shared_ptr<DataAsset> AssetFromText(const std::string& name, std::string_view text,
                                             const std::string& file);
    template <class T>
    AssetRef<T> Load(const std::string& name) {
        auto typed = std::dynamic_pointer_cast<T>(LoadAsset(name));
        if (!typed) throw AssetError("data asset \"" + name + "\" is not of the type asked for");
        return AssetRef<T>(std::move(typed));
    }
    bool IsLoaded(const std::string& name) const { return assets_.count(name) != 0; }
    void UnloadAssets();

    // ---- Sprites ----------------------------------------------------------------------------------
    // The sprite list itself belongs to the renderer (engine/render/Sprites.h), which reads
    // sprites.json; given its lookup, sprite references naming no sprite are refused. Without one,
    // every name is taken.
    void SetSpriteCheck(std::function<bool(std::string_view)> exists);
    bool HasSprite(std::string_view name) const;

  private:
    friend struct LoaderAccess;
    std::shared_ptr<Template> Compile(std::string_view text, std::string file, bool singleTree);
    std::shared_ptr<Template> TemplatePlan(const std::string& name);
    SceneObject* Build(const Template& plan, Transform* parent);
    std::string ReadFile(const std::string& file) const;
    SceneObject* Copy(const TemplateRef& source, Transform* parent, const Vec3* position);
    struct CopyInProgress;
    bool BeingCopied(const Template* source) const;
    bool Encloses(const SceneObject& object) const;
    std::string AssetFile(const std::string& name) const;

    const ComponentRegistry* registry_;
    std::string root_;
    std::map<std::string, std::shared_ptr<DataAsset>, std::less<>> assets_;
    std::vector<std::shared_ptr<DataAsset>> loadOrder_;
    std::map<std::string, std::string, std::less<>> assetFiles_; // from build.json
    std::set<std::string, std::less<>> loadingAssets_;
    std::map<std::string, std::shared_ptr<Template>, std::less<>> templates_;
    std::set<std::string, std::less<>> compiling_; // templates being checked right now
    std::function<bool(std::string_view)> spriteExists_;
    AssetLibrary* previous_ = nullptr;
    // The copies whose creation hooks are running: what each copies (a template or a live object) and
    // the root of the copy.
    struct Copying {
        const Template* source;
        const SceneObject* sourceObject;
        const SceneObject* copy;
    };
    std::vector<Copying> copying_;
};

// Copies through the current library (see AssetLibrary::Current()).
SceneObject* Instantiate(const TemplateRef& source, Transform* parent = nullptr);
SceneObject* CopyObject(SceneObject& original, Transform* parent = nullptr);

// A name from designer data that may become part of a file path: letters, digits, '_', '-', '.', ' '
// and '/' between parts, never a part "..", never a leading '/'.
bool IsSafeAssetName(std::string_view name);

} // namespace np
