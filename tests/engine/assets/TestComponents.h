/*
 * Gives designer-data tests component and asset types to load into, and tells the engine how to
 * reach their fields by name. Register ties text names to member pointers, while Spring and Tuning
 * describe their own fields through Layout. Pad and Mover can refer to each other through handles.
 * Counters, snapshots and the list of calls Mover received let a test see what the engine did
 * after loading.
 */
#pragma once
// Small components and a data asset with one field of every kind, for the designer-data tests.
#include "engine/assets/AssetLibrary.h"

#include <array>
#include <string>
#include <vector>

namespace assets_test {

enum class Route : int32_t { YELLOW = 0, RED = 1, BLUE = 2 };

struct Spring {
    float stiffness = 1;
    int32_t turns = 0;
    // The layout is built on the first call and shared by later ones, so it does not depend on the
    // order in which other source files initialise their statics.
    static const np::RecordLayout& Layout() {
        static const np::RecordLayout layout =
            np::LayoutOf<Spring>().Field("stiffness", &Spring::stiffness).Field("turns", &Spring::turns);
        return layout;
    }
};

struct Tuning : np::DataAsset {
    float speed = 1;
    int32_t steps = 1;
    np::TemplateRef prefab;
    // Left out of Layout, so these are not data fields. They count hook calls: a second load would
    // show as 2, which a flag would hide.
    int loaded = 0, unloaded = 0;
    const char* TypeName() const override { return "Tuning"; }
    std::string Validate() const override {
        // An empty string means there is nothing to report. With steps = 0 the text ends in "must
        // be at least 1, is 0".
        return steps < 1 ? "field \"steps\": must be at least 1, is " + std::to_string(steps) : "";
    }
    void OnLoaded() override { ++loaded; }
    void OnUnloaded() override { ++unloaded; }
    static const np::RecordLayout& Layout() {
        static const np::RecordLayout layout = np::LayoutOf<Tuning>()
                                                   .Field("speed", &Tuning::speed)
                                                   .Field("steps", &Tuning::steps)
                                                   .Field("prefab", &Tuning::prefab);
        return layout;
    }
};

// Declared early because Mover holds a handle to Pad and Pad holds one to Mover.
class Pad;

class Mover : public np::Component {
  public:
    int32_t value = 0;
    np::Handle<Pad> home;
    std::vector<std::string> heard;
    void Hit() { heard.push_back("hit"); }
    // The cast drops the fraction, so 2.9 is noted as "add 2" and not with the six decimals
    // to_string gives a float.
    void Add(float f) { heard.push_back("add " + std::to_string(int(f))); }
    void Say(std::string s) { heard.push_back("say " + s); }
};

class Pad : public np::Component {
  public:
    int32_t startValue = 0;
    float speed = 0;
    bool isTrigger = false;
    std::string label;
    Route color = Route::YELLOW;
    np::Vec2 size{0};
    np::Vec3 offset{0};
    np::Color tint;
    np::FloatPair range{0, 0};
    std::vector<int32_t> values;
    std::array<float, 3> weights{};
    Spring spring;
    std::vector<Spring> springs;
    np::Handle<np::SceneObject> target;
    np::TransformRef anchor;
    np::Handle<Mover> mover;
    np::AssetRef<Tuning> tuning;
    np::TemplateRef prefab;
    np::SpriteRef icon;
    np::CallList<> onClick;
    np::CallList<float> onValue;

    // What the creation hook saw: fields and references are all set before any hook runs.
    bool createdWithTarget = false;
    // Stays -1 when the hook found no mover, which tells that case apart from a mover whose value
    // is the default 0.
    int createdMoverValue = -1;

  protected:
    void OnCreated() override {
        createdWithTarget = target.Get() != nullptr;
        if (Mover* m = mover.Get()) createdMoverValue = m->value;
    }
};

// Copies at its creation: its template, or its own object.
class Copier : public np::Component {
  public:
    np::TemplateRef prefab;
    bool copyOwnObject = false;
    // Shared by every Copier in the process and not reset here, so a test must zero it or compare
    // against an earlier reading.
    static inline int made = 0;

  protected:
    void OnCreated() override {
        // Counted before any copying, so creations nested inside the calls below add to a total
        // that already includes this one.
        ++made;
        if (prefab) np::Instantiate(prefab);
        if (copyOwnObject) np::CopyObject(Object());
    }
};

inline void Register(np::ComponentRegistry& r) {
    r.Component<Copier>("Copier")
        .Field("prefab", &Copier::prefab)
        .Field("copyOwnObject", &Copier::copyOwnObject);
    r.Component<Pad>("Pad")
        .Field("startValue", &Pad::startValue)
        .Field("speed", &Pad::speed)
        .Field("isTrigger", &Pad::isTrigger)
        .Field("label", &Pad::label)
        .Field("color", &Pad::color)
        .Field("size", &Pad::size)
        .Field("offset", &Pad::offset)
        .Field("tint", &Pad::tint)
        .Field("range", &Pad::range)
        .Field("values", &Pad::values)
        .Field("weights", &Pad::weights)
        .Field("spring", &Pad::spring)
        .Field("springs", &Pad::springs)
        .Field("target", &Pad::target)
        .Field("anchor", &Pad::anchor)
        .Field("mover", &Pad::mover)
        .Field("tuning", &Pad::tuning)
        .Field("prefab", &Pad::prefab)
        .Field("icon", &Pad::icon)
        .Field("onClick", &Pad::onClick)
        .Field("onValue", &Pad::onValue);
    r.Component<Mover>("Mover")
        .Field("value", &Mover::value)
        .Field("home", &Mover::home)
        .Call<&Mover::Hit>("Hit")
        .Call<&Mover::Add>("Add")
        .Call<&Mover::Say>("Say");
    // Names are paired with values by hand; a new Route enumerator needs an entry here as well.
    r.Enum<Route>({{"YELLOW", Route::YELLOW}, {"RED", Route::RED}, {"BLUE", Route::BLUE}});
    r.DataAsset<Tuning>("Tuning");
}

// A relative path: it resolves only when the working directory is the one that holds tests/.
constexpr const char* FIXTURES = "tests/fixtures/assets";

} // namespace assets_test
