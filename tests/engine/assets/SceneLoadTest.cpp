/*
 * Checks how scenes, templates and data assets are built from JSON, using a real runtime and the
 * files under FIXTURES. Tests that expect a scene pass its text to Load, which makes it the only
 * build entry and steps a frame, then find the objects in the runtime and read their fields. Texts
 * that must be refused mostly go straight to BuildScene, where the AssetError reaches the caller;
 * through the runtime the refusal ends in the log and the scene stays empty. Copies are tested
 * both as templates named in a file and as live objects copied at run time.
 */
#include "engine/core/Log.h"
#include "tests/engine/assets/TestComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace np;
using namespace assets_test;

namespace {

// Each test gets a new fixture, so objects and loaded assets do not carry over from one test to
// the next. Members are destroyed in reverse order: the library first, then the runtime, then the
// registry.
struct SceneLoad : ::testing::Test {
    ComponentRegistry registry;
    Runtime rt;
    // A pointer, because the library is made in SetUp, after the component types have been put in
    // the registry.
    std::unique_ptr<AssetLibrary> lib;

    void SetUp() override {
        Register(registry);
        lib = std::make_unique<AssetLibrary>(registry, FIXTURES);
        // Stands in for the real sprite list: "coin" and "logo" exist and nothing else does, which
        // is what makes "moon" a missing sprite in the refusal table.
        lib->SetSpriteCheck([](std::string_view name) { return name == "coin" || name == "logo"; });
        // The log is shared by the whole process, so messages from an earlier test could otherwise
        // satisfy a Log::Contains here.
        Log::Clear();
    }
    // Builds the text as build index 0 and runs the first frame.
    void Load(const std::string& text) {
        // The text is captured by value because the build list keeps this function after Load has
        // returned, and a later LoadScene(0) builds from it again.
        rt.SetBuildList({{"Test", [this, text](Runtime& r) { lib->BuildScene(r, text, "test.json"); }}});
        rt.LoadScene(0);
        rt.Step(1 / 60.f);
    }
    // Returns null both when no object has the name and when the object lacks the component.
    // Inactive objects are not found by name, so tests reach those through a reference or through
    // their parent's transform.
    template <class T>
    T* Find(const std::string& name) {
        SceneObject* o = rt.FindObject(name);
        return o ? o->GetComponent<T>() : nullptr;
    }
};

// The pad refers to the mover, which comes later in the file, and the mover refers back to the
// pad, so neither order of reading could resolve both without a separate step for references. Some
// record members are left out on purpose, "turns" in "spring" and "stiffness" in the first of
// "springs", to show their defaults.
const char* const EVERY_KIND = R"({
  "name": "Every kind",
  "objects": [
    { "id": "pad", "name": "Pad", "tag": "Finish", "layer": 3,
      "transform": { "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2] },
      "components": [ { "type": "Pad",
        "startValue": -4, "speed": 0.1, "isTrigger": true, "label": "start \"one\"", "color": "RED",
        "size": [1.5, 2], "offset": [0, 0.1, -7], "tint": "#FF800080", "range": [-1, 1],
        "values": [1, 2, 3], "weights": [0.25, 0.5, 0.75], "spring": { "stiffness": 4 },
        "springs": [ { "turns": 1 }, { "stiffness": 2, "turns": 2 } ],
        "target": { "ref": "mover" }, "anchor": { "ref": "mover" },
        "mover": { "ref": "mover", "component": "Mover" }, "tuning": { "asset": "Tuning" },
        "prefab": { "template": "line" }, "icon": { "sprite": "coin" },
        "onClick": [ { "ref": "mover", "component": "Mover", "call": "Hit" },
                     { "ref": "mover", "component": "Mover", "call": "Say", "argument": "hello" } ],
        "onValue": [ { "ref": "mover", "component": "Mover", "call": "Add" },
                     { "ref": "mover", "component": "Mover", "call": "Hit" } ] } ] },
    { "id": "mover", "name": "Mover", "active": false,
      "components": [ { "type": "Mover", "value": 5, "home": { "ref": "pad" } } ],
      "children": [ { "id": "child", "name": "Child", "components": [ { "type": "Mover", "enabled": false } ] } ] }
  ]
})";

} // namespace

TEST_F(SceneLoad, EveryFieldKindIsReadAndReferencesResolveForward) {
    Load(EVERY_KIND);
    Pad* pad = Find<Pad>("Pad");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->startValue, -4);
    EXPECT_FLOAT_EQ(pad->speed, 0.1f);
    EXPECT_TRUE(pad->isTrigger);
    EXPECT_EQ(pad->label, "start \"one\"");
    EXPECT_EQ(pad->color, Route::RED);
    EXPECT_EQ(pad->size, Vec2(1.5f, 2));
    EXPECT_EQ(pad->offset, Vec3(0, 0.1f, -7));
    // The text is read as pairs of hex digits in the order red, green, blue, alpha: FF is 255, 80
    // is 128, 00 is 0 and 80 is 128.
    EXPECT_EQ(pad->tint, Color::FromBytes(255, 128, 0, 128));
    EXPECT_EQ(pad->range, FloatPair(-1, 1));
    EXPECT_EQ(pad->values, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(pad->weights[2], 0.75f);
    EXPECT_EQ(pad->spring.stiffness, 4);
    EXPECT_EQ(pad->spring.turns, 0) << "a member left out keeps its default";
    ASSERT_EQ(pad->springs.size(), 2u);
    // The file gives this element only "turns", so the 1 is the default stiffness. Each element of
    // a list starts from the defaults, not from the element before it.
    EXPECT_EQ(pad->springs[0].stiffness, 1);
    EXPECT_EQ(pad->springs[1].turns, 2);
    EXPECT_EQ(pad->icon.name, "coin");
    ASSERT_TRUE(pad->tuning);
    EXPECT_EQ(pad->tuning->speed, 2.5f);
    EXPECT_EQ(pad->prefab.Name(), "line");

    SceneObject& padObject = pad->Object();
    EXPECT_EQ(padObject.tag, "Finish");
    EXPECT_EQ(padObject.layer, 3);
    EXPECT_EQ(padObject.GetTransform().LocalPosition(), Vec3(1, 2, 3));
    // A turn of 90 degrees about the y axis leaves the forward direction along x. The comparison
    // is approximate because the rotation is computed with rounding.
    EXPECT_TRUE(Approximately(padObject.GetTransform().Forward().x, 1));

    // The mover is inactive, so it is found through the reference rather than by name.
    Mover* mover = pad->mover.Get();
    ASSERT_NE(mover, nullptr);
    EXPECT_FALSE(mover->Object().ActiveSelf());
    // The same JSON, a bare "ref" to the mover, gives the object here and its transform on the
    // next line: the type of the field decides what the reference resolves to.
    EXPECT_EQ(pad->target.Get(), &mover->Object());
    EXPECT_EQ(pad->anchor.Get(), &mover->Object().GetTransform());
    // The file names no component for "home", so the loader picks the one on the pad object that
    // fits the field's type.
    EXPECT_EQ(mover->home.Get(), pad);
    EXPECT_TRUE(pad->createdWithTarget) << "the creation hook sees references to objects later in the file";
    // The hook read 5 from the mover, so the fields of objects later in the file are already
    // filled when an earlier object's creation hook runs.
    EXPECT_EQ(pad->createdMoverValue, 5);
    // The child sits under an inactive parent, so it is reached through the transform and not by
    // name.
    Mover* child = mover->Object().GetTransform().Child(0)->Object().GetComponent<Mover>();
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(child->Enabled());

    pad->onClick.Invoke();
    pad->onValue.Invoke(3.f);
    // Calls run in the order the file lists them. "Say" uses the argument fixed in the file, "Add"
    // has none and takes the 3 passed to Invoke, and "Hit" ignores that value. The mover hears all
    // of it although its object is inactive.
    EXPECT_EQ(mover->heard, (std::vector<std::string>{"hit", "say hello", "add 3", "hit"}));
}

TEST_F(SceneLoad, FieldsNamedLikeTheComponentsOwnKeysGoUnderFields) {
    // The "fields" object holds component fields apart from keys such as "type" that belong to the
    // component entry itself. A field in it is set just as if it stood beside "type".
    Load(R"({"objects": [{"id": "a", "components": [{"type": "Pad", "fields": {"startValue": 7}}]}]})");
    // The object has no "name", and it is found by its id, which serves as the name.
    ASSERT_NE(rt.FindObject("a"), nullptr);
    EXPECT_EQ(rt.FindObject("a")->GetComponent<Pad>()->startValue, 7);
}

TEST_F(SceneLoad, ReferencesReadEmptyOnceTheirTargetIsDestroyed) {
    Load(EVERY_KIND);
    Pad* pad = Find<Pad>("Pad");
    ASSERT_NE(pad, nullptr);
    // One object is destroyed and three references must empty, since they point to the object, to
    // its transform and to a component on it. They are read after a full frame, so the test does
    // not ask for them to empty inside the Destroy call.
    rt.Destroy(*pad->target.Get());
    rt.Step(1 / 60.f);
    EXPECT_EQ(pad->target.Get(), nullptr);
    EXPECT_EQ(pad->anchor.Get(), nullptr);
    EXPECT_EQ(pad->mover.Get(), nullptr);
    pad->onClick.Invoke(); // the bound target is gone: nothing is called, nothing crashes
    pad->onValue.Invoke(1.f);
}

TEST_F(SceneLoad, ADataAssetIsLoadedOnceAndShared) {
    Load(R"({"objects": [
        {"id": "a", "components": [{"type": "Pad", "tuning": {"asset": "Tuning"}}]},
        {"id": "b", "components": [{"type": "Pad", "tuning": {"asset": "Tuning"}}]}]})");
    std::vector<Pad*> pads = rt.FindComponents<Pad>();
    ASSERT_EQ(pads.size(), 2u);
    EXPECT_EQ(pads[0]->tuning.Get(), pads[1]->tuning.Get());
    AssetRef<Tuning> again = lib->Load<Tuning>("Tuning");
    EXPECT_EQ(again.Get(), pads[0]->tuning.Get());
    // The asset was asked for three times, by two pads and by the direct Load above, yet its load
    // hook ran once.
    EXPECT_EQ(again->loaded, 1);
    EXPECT_TRUE(again->prefab) << "a data asset may refer to a template";
    // The reference taken earlier is still read after this call. Unloading runs the asset's hook
    // and makes the library forget it, while the object itself must stay readable for whoever
    // still refers to it.
    lib->UnloadAssets();
    EXPECT_EQ(again->unloaded, 1);
    EXPECT_FALSE(lib->IsLoaded("Tuning"));
}

TEST_F(SceneLoad, BuildListComesFromBuildJson) {
    // This test sets the list from the fixture's build.json and does not use Load, which would
    // replace it with a single entry. Indexes start at 0, so LoadScene(1) opens "Level 1", the
    // second entry.
    rt.SetBuildList(lib->LoadBuildList());
    ASSERT_EQ(rt.SceneCount(), 2);
    EXPECT_EQ(rt.BuildEntry(0)->name, "Start");
    EXPECT_EQ(rt.BuildEntry(1)->name, "Level 1");
    rt.LoadScene(1);
    rt.Step(1 / 60.f);
    EXPECT_EQ(rt.ActiveScene().BuildIndex(), 1);
    ASSERT_NE(Find<Mover>("Second"), nullptr);
    EXPECT_EQ(Find<Mover>("Second")->value, 2);
}

// ---- Refused files ---------------------------------------------------------------------------------

struct Refusal {
    // Also becomes the test's name, with other characters turned into underscores, so two rows
    // must not differ only in punctuation.
    const char* what;
    const char* text;
    const char* message; // the whole message must contain this
};

// Each row is one complete scene text with one mistake. Where the mistake lies inside a template
// or data asset, the message must name that file after the place that asked for it. In copies, ids
// get the copy's id in front: the "end" of a copy "a" is "a/end", and the root is plain "a". That
// is why an override that refers to "end" finds nothing, as its references are read in the scene,
// and why an id may not hold "/" itself.
const Refusal REFUSALS[] = {
    {"not JSON", R"({"objects": [ {"id": "a",)", "test.json: not valid JSON: "},
    {"top-level key", R"({"objets": []})", "test.json: field \"objets\": unknown field"},
    {"unknown component", R"({"objects": [{"id": "a", "components": [{"type": "Nope"}]}]})",
     "test.json: object \"a\": unknown component \"Nope\""},
    {"unknown field", R"({"objects": [{"id": "a", "components": [{"type": "Pad", "nope": 1}]}]})",
     "test.json: object \"a\", component Pad, field \"nope\": unknown field"},
    {"field given twice", R"({"objects": [{"id": "a", "components": [
        {"type": "Pad", "startValue": 1, "fields": {"startValue": 2}}]}]})",
     "component Pad, field \"startValue\": given twice"},
    {"fields not an object", R"({"objects": [{"id": "a", "components": [{"type": "Pad", "fields": 3}]}]})",
     "component Pad, field \"fields\": expected an object of fields"},
    {"unknown nested field",
     R"({"objects": [{"id": "a", "components": [{"type": "Pad", "fields": {"type": 1}}]}]})",
     "component Pad, field \"type\": unknown field"},
    {"unknown object key", R"({"objects": [{"id": "a", "colour": 1}]})",
     "test.json: object \"a\", field \"colour\": unknown field"},
    {"wrong type", R"({"objects": [{"id": "a", "components": [{"type": "Pad", "startValue": "two"}]}]})",
     "test.json: object \"a\", component Pad, field \"startValue\": expected an integer, got \"two\""},
    {"fraction for an integer",
     R"({"objects": [{"id": "a", "components": [{"type": "Pad", "startValue": 1.5}]}]})",
     "field \"startValue\": expected an integer, got 1.5"},
    {"integer out of range",
     R"({"objects": [{"id": "a", "components": [{"type": "Pad", "startValue": 3000000000}]}]})",
     "field \"startValue\": integer 3000000000 is outside the 32-bit range"},
    {"list element", R"({"objects": [{"id": "a", "components": [{"type": "Pad", "values": [1, true]}]}]})",
     "field \"values[1]\": expected an integer, got true"},
    {"nested member",
     R"({"objects": [{"id": "a", "components": [{"type": "Pad", "springs": [{"turnz": 1}]}]}]})",
     "field \"springs[0]\": unknown member \"turnz\""},
    {"vector size", R"({"objects": [{"id": "a", "components": [{"type": "Pad", "offset": [1, 2]}]}]})",
     "field \"offset\": expected a list of 3 numbers, got [1,2]"},
    {"transform", R"({"objects": [{"id": "a", "transform": {"position": [0, "up", 0]}}]})",
     "test.json: object \"a\", field \"transform.position[1]\": expected a number, got \"up\""},
    {"enumeration", R"({"objects": [{"id": "a", "components": [{"type": "Pad", "color": "PURPLE"}]}]})",
     "field \"color\": unknown value \"PURPLE\" (one of YELLOW, RED, BLUE)"},
    {"enumeration number", R"({"objects": [{"id": "a", "components": [{"type": "Pad", "color": 3}]}]})",
     "field \"color\": the number 3 is not a value of this enumeration (YELLOW, RED, BLUE)"},
    {"missing id",
     R"({"objects": [{"id": "a", "components": [{"type": "Pad", "target": {"ref": "ghost"}}]}]})",
     "object \"a\", component Pad, field \"target\": no object with id \"ghost\" in this file"},
    {"missing component",
     R"({"objects": [{"id": "a", "components": [{"type": "Pad", "mover": {"ref": "a"}}]}]})",
     "field \"mover\": object \"a\" has no component of the type this field takes"},
    {"component of another type",
     R"({"objects": [{"id": "a", "components": [{"type": "Pad", "mover": {"ref": "a", "component": "Pad"}}]}]})",
     "field \"mover\": component Pad is not of the type this field takes"},
    {"duplicate id", R"({"objects": [{"id": "a"}, {"id": "a"}]})",
     "test.json: object \"a\": the id is used twice"},
    {"unknown operation",
     R"({"objects": [{"id": "a", "components": [{"type": "Mover"}, {"type": "Pad", "onClick": [{"ref": "a", "component": "Mover", "call": "Fly"}]}]}]})",
     "field \"onClick[0]\": Mover has no operation \"Fly\""},
    {"call without its argument",
     R"({"objects": [{"id": "a", "components": [{"type": "Mover"}, {"type": "Pad", "onClick": [{"ref": "a", "component": "Mover", "call": "Add"}]}]}]})",
     "field \"onClick[0]\": Mover.Add takes a number: give it an \"argument\""},
    {"missing data asset",
     R"({"objects": [{"id": "a", "components": [{"type": "Pad", "tuning": {"asset": "Missing"}}]}]})",
     "field \"tuning\": data asset \"Missing\" refused: data/Missing.json: cannot be read"},
    {"refused data asset",
     R"({"objects": [{"id": "a", "components": [{"type": "Pad", "tuning": {"asset": "BadTuning"}}]}]})",
     "field \"tuning\": data asset \"BadTuning\" refused: data/BadTuning.json: data asset \"BadTuning\", "
     "field "
     "\"steps\": must be at least 1, is 0"},
    {"unsafe asset name",
     R"({"objects": [{"id": "a", "components": [{"type": "Pad", "tuning": {"asset": "../../x"}}]}]})",
     "data asset name \"../../x\" is not a safe file name"},
    {"refused template",
     R"({"objects": [{"id": "a", "components": [{"type": "Pad", "prefab": {"template": "broken"}}]}]})",
     "field \"prefab\": template \"broken\" refused: templates/broken.json: object \"x\", component Pad, "
     "field "
     "\"startValue\": expected an integer"},
    {"missing sprite",
     R"({"objects": [{"id": "a", "components": [{"type": "Pad", "icon": {"sprite": "moon"}}]}]})",
     "field \"icon\": no sprite \"moon\" in sprites.json"},
    // Copies of templates inside a file
    {"copy without an id", R"({"objects": [{"template": "route"}]})",
     "test.json: a copy of a template: needs an \"id\""},
    {"copy of a missing template", R"({"objects": [{"id": "a", "template": "nowhere"}]})",
     "test.json: object \"a\", field \"template\": template \"nowhere\" refused: templates/nowhere.json: "
     "cannot be read"},
    {"copy of a refused template", R"({"objects": [{"id": "a", "template": "broken"}]})",
     "object \"a\", field \"template\": template \"broken\" refused: templates/broken.json: object \"x\", "
     "component Pad, field \"startValue\": expected an integer"},
    {"template name not a text", R"({"objects": [{"id": "a", "template": 3}]})",
     "object \"a\", field \"template\": expected a template's name"},
    {"template that holds itself", R"({"objects": [{"id": "a", "template": "itself"}]})",
     "templates/itself.json: object \"again\", field \"template\": template \"itself\" holds a copy of "
     "itself"},
    {"copy with components", R"({"objects": [{"id": "a", "template": "route", "components": []}]})",
     "object \"a\", field \"components\": a copy takes its components and children from its template"},
    {"copy with an unknown key", R"({"objects": [{"id": "a", "template": "route", "colour": 1}]})",
     "object \"a\", field \"colour\": unknown field"},
    {"overrides on a plain object", R"({"objects": [{"id": "a", "overrides": {}}]})",
     "object \"a\", field \"overrides\": only a copy of a template"},
    {"override of a missing object",
     R"({"objects": [{"id": "a", "template": "route", "overrides": {"middle": {"active": false}}}]})",
     "object \"a\", override \"middle\": template \"route\" has no object with this id"},
    {"override of an unknown component",
     R"({"objects": [{"id": "a", "template": "route", "overrides": {"end": {"Nope": {}}}}]})",
     "object \"a\", override \"end\", Nope: neither an object key nor a component type"},
    {"override of a component the object lacks",
     R"({"objects": [{"id": "a", "template": "route", "overrides": {"end": {"Pad": {"startValue": 2}}}}]})",
     "object \"a\", override \"end\", Pad: object \"a/end\" has no component Pad"},
    {"override of one of two alike components",
     R"({"objects": [{"id": "a", "template": "twice", "overrides": {"twice": {"Mover": {"value": 2}}}}]})",
     "object \"a\", override \"twice\", Mover: object \"a\" has 2 components Mover; an override cannot "
     "tell them apart"},
    {"override of an unknown field",
     R"({"objects": [{"id": "a", "template": "route", "overrides": {"start": {"Mover": {"valu": 2}}}}]})",
     "test.json: object \"a/start\", component Mover, field \"valu\": unknown field"},
    {"override of the wrong type",
     R"({"objects": [{"id": "a", "template": "route", "overrides": {"start": {"Mover": {"value": "x"}}}}]})",
     "object \"a/start\", component Mover, field \"value\": expected an integer, got \"x\""},
    {"override transform",
     R"({"objects": [{"id": "a", "template": "route", "overrides": {"end": {"transform": {"position": 1}}}}]})",
     "object \"a/end\", field \"transform.position\": expected a list of 3 numbers"},
    {"override reference to the template's own name",
     R"({"objects": [{"id": "a", "template": "route", "overrides": {"route": {"Pad": {"target": {"ref": "end"}}}}}]})",
     "object \"a\", component Pad, field \"target\": no object with id \"end\" in this file"},
    {"reference to a missing object of a copy",
     R"({"objects": [{"id": "a", "template": "route"},
                     {"id": "b", "components": [{"type": "Pad", "target": {"ref": "a/middle"}}]}]})",
     "object \"b\", component Pad, field \"target\": no object with id \"a/middle\" in this file"},
    {"id that holds the separator", R"({"objects": [{"id": "a/b"}]})",
     "object \"a/b\": an id cannot hold \"/\""},
    {"copy id used twice", R"({"objects": [{"id": "a"}, {"id": "a", "template": "route"}]})",
     "object \"a\": the id is used twice"},
};

// The parameter interface is added to the existing fixture, so each row runs with its own
// registry, runtime and library. TestWithParam would not fit here, as it brings a second Test base
// class.
class RefusedFile : public SceneLoad, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedFile, IsRefusedWholeWithAMessageNamingFileObjectAndField) {
    const Refusal& r = GetParam();
    // A valid object first: it must not be left behind by the refusal.
    std::string text = r.text;
    // Counted before the call so that the check at the end covers objects made before the mistake
    // was met. In the row with a duplicate id, for example, the first object is valid by itself
    // and must still not remain.
    const size_t before = rt.Objects().size();
    try {
        // Called directly and not through Load, because the runtime catches the refusal and only
        // logs it, and the test needs the exception.
        lib->BuildScene(rt, text, "test.json");
        // Reached only when no exception was thrown. An exception of another type is not caught
        // below, and the test framework reports it as a failure.
        ADD_FAILURE() << "accepted: " << r.what;
    } catch (const AssetError& e) {
        EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos)
            << r.what << "\n  message: " << e.what() << "\n  wanted:  " << r.message;
    }
    // This holds the loader to checking the entire file before it adds to the runtime, or to
    // taking back what it added.
    EXPECT_EQ(rt.Objects().size(), before) << "nothing of a refused file is created";
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedFile, ::testing::ValuesIn(REFUSALS),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             // The framework accepts only letters, digits and underscores in these
                             // names, and each must be unique. "call without its argument" becomes
                             // "call_without_its_argument".
                             std::string name = info.param.what;
                             // The cast below is needed because isalnum is undefined for negative
                             // values, which a plain char may hold.
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST_F(SceneLoad, ARefusedSceneLoadsEmptyWithTheErrorInTheLog) {
    Load(R"({"objects": [{"id": "ok", "name": "Fine", "components": [{"type": "Mover"}]},
                         {"id": "bad", "components": [{"type": "Pad", "target": {"ref": "nobody"}}]}]})");
    // The object "ok" is valid and comes first, yet it is gone too: a scene is built whole or not
    // at all. Load itself does not throw, so a game would go on with an empty scene.
    EXPECT_TRUE(rt.Objects().empty());
    EXPECT_TRUE(Log::Contains(
        "test.json: object \"bad\", component Pad, field \"target\": no object with id \"nobody\""));
}

// ---- Copies ----------------------------------------------------------------------------------------

TEST_F(SceneLoad, ATemplateCopiedTwiceHasItsInternalReferencesRemapped) {
    // Loaded once and copied twice, so a reference left pointing into the template or into the
    // first copy is caught when the second copy is checked.
    TemplateRef line = lib->LoadTemplate("line");
    ASSERT_TRUE(line);
    SceneObject& board = rt.CreateObject("Board");
    SceneObject* first = Instantiate(line, &board.GetTransform());
    SceneObject* second = Instantiate(line, &board.GetTransform());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    EXPECT_EQ(board.GetTransform().ChildCount(), 2u);

    for (SceneObject* copy : {first, second}) {
        Pad* pad = copy->GetComponent<Pad>();
        ASSERT_NE(pad, nullptr);
        // Both copies hold objects with the same names, so the end is taken through its own copy's
        // transform; a search by name could return the other one.
        SceneObject& end = copy->GetTransform().Child(0)->Object();
        EXPECT_EQ(pad->startValue, 7);
        EXPECT_EQ(pad->target.Get(), &end) << "the copy's reference points into its own tree";
        EXPECT_EQ(pad->mover.Get(), end.GetComponent<Mover>());
        EXPECT_EQ(end.GetComponent<Mover>()->home.Get(), pad);
        EXPECT_TRUE(pad->createdWithTarget) << "hooks run inside the copying call, after the tree exists";
        // The count must hold before the first call is indexed on the next line.
        ASSERT_EQ(pad->onClick.Count(), 1u);
        EXPECT_EQ(pad->onClick.calls[0].target.Get(), end.GetComponent<Mover>());
        EXPECT_EQ(end.GetTransform().LocalPosition(), Vec3(0, 0.1f, 2));
    }
}

TEST_F(SceneLoad, ALiveCopyRemapsReferencesInsideItsTreeAndKeepsThoseOutside) {
    Load(R"({"objects": [
        {"id": "outside", "name": "Outside", "components": [{"type": "Mover", "value": 9}]},
        {"id": "root", "name": "Root", "transform": {"position": [4, 0, 0]},
         "components": [{"type": "Pad", "startValue": 3, "label": "r",
                         "target": {"ref": "leaf"}, "mover": {"ref": "outside", "component": "Mover"},
                         "onClick": [{"ref": "leaf", "component": "Mover", "call": "Hit"}]}],
         "children": [{"id": "leaf", "name": "Leaf", "active": false,
                       "components": [{"type": "Mover", "value": 1, "home": {"ref": "root", "component": "Pad"}}]}]}]})");
    Pad* original = Find<Pad>("Root");
    ASSERT_NE(original, nullptr);
    original->startValue = 11; // a live value, not the file's, is what gets copied
    // The original has both kinds of reference: "target", "home" and the click handler point
    // inside the copied tree, while "mover" points to an object outside it. The first kind must
    // move to the copy and the second must stay as it is.
    SceneObject* copy = CopyObject(original->Object());
    ASSERT_NE(copy, nullptr);
    Pad* pad = copy->GetComponent<Pad>();
    ASSERT_NE(pad, nullptr);
    // The leaf was inactive in the original and must be so in the copy, so it can only be reached
    // as a child.
    SceneObject& leaf = copy->GetTransform().Child(0)->Object();
    EXPECT_EQ(pad->startValue, 11);
    EXPECT_EQ(pad->label, "r");
    EXPECT_EQ(pad->target.Get(), &leaf);
    EXPECT_EQ(leaf.GetComponent<Mover>()->home.Get(), pad);
    EXPECT_EQ(pad->onClick.calls[0].target.Get(), leaf.GetComponent<Mover>());
    EXPECT_EQ(pad->mover.Get(), original->mover.Get()) << "a reference out of the tree stays";
    EXPECT_FALSE(leaf.ActiveSelf());
    EXPECT_EQ(copy->GetTransform().LocalPosition(), Vec3(4, 0, 0));
    EXPECT_TRUE(pad->createdWithTarget);
}

// ---- Copies of templates inside a file ----------------------------------------------------------------

TEST_F(SceneLoad, ACopyInASceneIsTheTemplateWithItsOverridesAndTheSceneReachesInsideIt) {
    // The keys under "overrides" are ids inside the template, and "route" is the template's root.
    // From outside, the scene uses the copy's id as a prefix, as the watcher does with
    // "yellow/end" and "red/start". The two copies differ on purpose: yellow is changed in several
    // places, and red only made inactive, so that red shows what the template holds by itself.
    Load(R"({"objects": [
        {"id": "outside", "name": "Outside", "components": [{"type": "Mover", "value": 9}]},
        {"id": "yellow", "template": "route", "name": "Yellow", "transform": {"position": [1, 0, 0]},
         "overrides": {
           "end": {"transform": {"position": [0, 0.1, 5]}, "Mover": {"value": 7}},
           "route": {"Pad": {"label": "changed", "spring": {"turns": 8},
                             "mover": {"ref": "outside", "component": "Mover"}}}}},
        {"id": "red", "template": "route", "active": false},
        {"id": "watcher", "name": "Watcher",
         "components": [{"type": "Pad", "target": {"ref": "yellow/end"}, "mover": {"ref": "red/start"}}]}]})");

    SceneObject* yellow = rt.FindObject("Yellow");
    ASSERT_NE(yellow, nullptr) << "the copy's own name replaces the template root's";
    EXPECT_EQ(yellow->GetTransform().LocalPosition(), Vec3(1, 0, 0));
    ASSERT_EQ(yellow->GetTransform().ChildCount(), 2u);
    SceneObject& start = yellow->GetTransform().Child(0)->Object();
    SceneObject& end = yellow->GetTransform().Child(1)->Object();
    EXPECT_EQ(end.GetTransform().LocalPosition(), Vec3(0, 0.1f, 5));
    EXPECT_EQ(end.GetTransform().LocalScale(), Vec3(2)) << "an override of the position keeps the scale";
    EXPECT_EQ(end.GetComponent<Mover>()->value, 7);
    EXPECT_EQ(start.GetComponent<Mover>()->value, 1) << "what is not overridden is the template's";

    Pad* pad = yellow->GetComponent<Pad>();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->label, "changed");
    EXPECT_EQ(pad->startValue, 1);
    // The list was not overridden, so it is the template's, even though other fields of the same
    // component were changed.
    EXPECT_EQ(pad->values, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(pad->spring.turns, 8);
    EXPECT_EQ(pad->spring.stiffness, 2) << "an override of a record changes the members it names";
    // The position, the value and the label around this reference were overridden, and it still
    // leads to the end object of this copy.
    EXPECT_EQ(pad->target.Get(), &end) << "the template's references point into its own copy";
    EXPECT_EQ(pad->onClick.calls.at(0).target.Get(), end.GetComponent<Mover>());
    EXPECT_EQ(pad->mover.Get(), Find<Mover>("Outside")) << "an override's reference is read in the scene";
    EXPECT_EQ(start.GetComponent<Mover>()->home.Get(), pad);
    EXPECT_TRUE(pad->createdWithTarget);

    // The second copy is whole and separate, with the template's values.
    Pad* watcher = Find<Pad>("Watcher");
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->target.Get(), &end);
    // Red is inactive and cannot be found by name, so the test enters it through the watcher's
    // reference and climbs to its root from there.
    Mover* redStart = watcher->mover.Get();
    ASSERT_NE(redStart, nullptr);
    EXPECT_NE(redStart, start.GetComponent<Mover>());
    const Transform* red = redStart->GetTransform().Parent();
    ASSERT_NE(red, nullptr);
    EXPECT_FALSE(red->Object().ActiveSelf());
    // The scene gave this copy an id but no name, so it keeps the name of the template's root.
    EXPECT_EQ(red->Object().name, "Route");
    EXPECT_EQ(red->Object().GetComponent<Pad>()->label, "from the template");
    // Yellow's override sent this same field to an outside object. Here it still leads to the
    // copy's own start, so the override did not reach the template or the other copy.
    EXPECT_EQ(red->Object().GetComponent<Pad>()->mover.Get(), redStart);
}

TEST_F(SceneLoad, ACopyInsideATemplateNestsAndTheOuterOverrideWins) {
    // The template "pair" holds copies of its own, so ids join at each level: "p/right/end" is the
    // end inside the right copy inside "p". Override keys leave out the scene's id, which gives
    // "left/end".
    Load(R"({"objects": [
        {"id": "p", "template": "pair",
         "overrides": {"left/end": {"Mover": {"value": 6}}, "right": {"name": "Moved right"}}},
        {"id": "watcher", "name": "Watcher",
         "components": [{"type": "Pad", "target": {"ref": "p/right/end"}, "mover": {"ref": "p/left/start"}}]}]})");
    SceneObject* pair = rt.FindObject("Pair");
    ASSERT_NE(pair, nullptr);
    ASSERT_EQ(pair->GetTransform().ChildCount(), 2u);
    SceneObject& left = pair->GetTransform().Child(0)->Object();
    SceneObject& right = pair->GetTransform().Child(1)->Object();
    EXPECT_EQ(left.name, "Left");
    EXPECT_EQ(right.name, "Moved right");
    // Only the name of the right copy was overridden in the scene, so the position that "pair"
    // gives it stays.
    EXPECT_EQ(right.GetTransform().LocalPosition(), Vec3(3, 0, 0));
    SceneObject& leftEnd = left.GetTransform().Child(1)->Object();
    EXPECT_EQ(leftEnd.GetComponent<Mover>()->value, 6) << "the scene's override is laid over the template's";
    // This value comes from "pair", as the scene overrides only the end's mover on this side. Both
    // layers of overrides therefore apply to one nested copy, each to the fields it names.
    EXPECT_EQ(left.GetTransform().Child(0)->Object().GetComponent<Mover>()->value, 4);
    EXPECT_EQ(left.GetComponent<Pad>()->target.Get(), &leftEnd);
    Pad* watcher = Find<Pad>("Watcher");
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->target.Get(), &right.GetTransform().Child(1)->Object());
    EXPECT_EQ(watcher->mover.Get(), left.GetTransform().Child(0)->Object().GetComponent<Mover>());
}

TEST_F(SceneLoad, ATemplateHoldingCopiesIsCopiedAtRunTimeWithItsReferencesInside) {
    TemplateRef pair = lib->LoadTemplate("pair");
    ASSERT_TRUE(pair);
    // No parent is given here, unlike in the copies of "line" above, so the copies are made
    // outside any other object.
    SceneObject* first = Instantiate(pair);
    SceneObject* second = Instantiate(pair);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (SceneObject* copy : {first, second}) {
        SceneObject& left = copy->GetTransform().Child(0)->Object();
        EXPECT_EQ(left.GetComponent<Pad>()->target.Get(), &left.GetTransform().Child(1)->Object());
        // With no scene to override it, the 5 that "pair" itself holds is seen; the test above
        // laid a 6 over the same field.
        EXPECT_EQ(left.GetTransform().Child(1)->Object().GetComponent<Mover>()->value, 5);
    }
}

TEST_F(SceneLoad, ACopyWhoseCreationCopiesItAgainIsRefusedAndTheRestGoesOn) {
    struct Case {
        const char* what;
        const char* scene;
        // In the first case the scene's copier is 1 and the copier in its copy of selfCopier is 2;
        // that one asks for selfCopier again and is refused. With two templates the chain is the
        // scene's copier, copierA, copierB, then copierA again, which makes 3. The object that
        // copies itself gives the original and one copy, so 2.
        int made;            // copiers created before the refusal stops the chain
        const char* message; // the error that names it
    } cases[] = {
        {"a template that copies itself",
         R"({"objects": [{"id": "s", "components": [{"type": "Copier", "prefab": {"template": "selfCopier"}}]}]})",
         2,
         "templates/selfCopier.json: template \"selfCopier\" is copied again while its own copy is being "
         "made"},
        {"two templates that copy each other",
         R"({"objects": [{"id": "s", "components": [{"type": "Copier", "prefab": {"template": "copierA"}}]}]})",
         3, "templates/copierA.json: template \"copierA\" is copied again"},
        {"an object that copies itself",
         R"({"objects": [{"id": "s", "name": "Twin", "components": [{"type": "Copier", "copyOwnObject": true}]}]})",
         2, "Copy of \"Twin\": it holds a tree whose copy is being made"},
    };
    for (const Case& c : cases) {
        // The counter is static and the log is shared, so both are cleared before each case;
        // otherwise the counts would add up and an earlier message could pass for this one.
        Copier::made = 0;
        Log::Clear();
        Load(c.scene);
        EXPECT_EQ(Copier::made, c.made) << c.what;
        EXPECT_TRUE(Log::Contains(c.message)) << c.what;
        rt.Step(1 / 60.f); // the frames after it run
    }
}

// Deep trees: the loader reads them without recursion and refuses past its limit, and a value nested
// deep inside a field is described in a few characters.
TEST_F(SceneLoad, ObjectsNestAThousandLevelsDeepAndNoDeeper) {
    // Builds one chain of objects, each the only child of the one before. nested(2) gives an "n"
    // whose children hold one "n" with an empty list of children.
    auto nested = [](size_t depth) {
        std::string text = R"({"objects": [)";
        for (size_t i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
        for (size_t i = 0; i < depth; ++i) text += "]}";
        return text + "]}";
    };
    Load(nested(AssetLibrary::MAX_OBJECT_DEPTH));
    // There is one object on each level, so the count equals the depth and shows that the loader
    // dropped none at the limit.
    EXPECT_EQ(rt.Objects().size(), AssetLibrary::MAX_OBJECT_DEPTH);
    rt.Step(1 / 60.f);
    // Leaving the scene destroys a tree of full depth, so taking it down has to work at that depth
    // too. The same text is then built again as build index 0.
    rt.LoadScene(0); // and leaving it
    rt.Step(1 / 60.f);
    // The first depth is one past the limit, to fix exactly where it lies. The second is far past
    // it, deep enough to exhaust the stack of a reader that calls itself for each level.
    for (size_t depth : {AssetLibrary::MAX_OBJECT_DEPTH + 1, size_t(100000)}) {
        try {
            lib->BuildScene(rt, nested(depth), "deep.json");
            ADD_FAILURE() << depth << " levels accepted";
        } catch (const AssetError& e) {
            // The objects have no id, so the message falls back on the name. It also states the
            // limit as a number, so changing MAX_OBJECT_DEPTH means changing this text.
            EXPECT_NE(std::string(e.what()).find("deep.json: object named \"n\", field \"children\": objects "
                                                 "nest deeper than 1000 levels"),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST_F(SceneLoad, AFieldValueNestedDeepIsRefusedWithAShortMessage) {
    // The outermost bracket is the list that the field expects. Its first element is a list again
    // where an integer belongs, so the refusal names values[0] and the remaining levels are only
    // something to describe.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    try {
        lib->BuildScene(
            rt, R"({"objects": [{"id": "a", "components": [{"type": "Pad", "values": )" + deep + "}]}]}",
            "deep.json");
        ADD_FAILURE() << "accepted";
    } catch (const AssetError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("field \"values[0]\": expected an integer, got [[[[["), std::string::npos)
            << message;
        // The value alone is about 200,000 characters long, so the message can stay under 200 only
        // if its description is cut short.
        EXPECT_LT(message.size(), 200u);
    }
}

// ---- Floats ----------------------------------------------------------------------------------------

TEST(FloatText, IsTheShortestThatReadsBack) {
    // Shortest means the fewest digits that still give back the same float: 0.1 needs one, while a
    // third needs eight, as 0.3333333 would read back as a different float. 16777216 is 2 to the
    // 24th, and 3.4028235e38 is the largest finite float. Whole numbers are written without a
    // decimal point.
    const std::pair<float, const char*> cases[] = {
        {0.1f, "0.1"},
        {1.0f, "1"},
        {-2.5f, "-2.5"},
        {1.0f / 3.0f, "0.33333334"},
        {16777216.0f, "16777216"},
        {1e-7f, "1e-07"},
        {3.4028235e38f, "3.4028235e+38"},
        {0.0f, "0"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatFloat(value), text);
    // A fixed start makes the sequence the same on each run, so a failure can be repeated. The
    // multiplication wraps around at 32 bits, which is well defined for unsigned numbers.
    uint32_t bits = 12345;
    for (int i = 0; i < 100000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        float f;
        // Copies the bit pattern into the float unchanged, where a cast would convert the number.
        // Taking random bits and not random values gives very small and very large floats as good
        // a chance as ordinary ones.
        std::memcpy(&f, &bits, sizeof f);
        // Infinities and NaN are left out; a NaN does not even equal itself, so the check below
        // could not hold for it.
        if (!std::isfinite(f)) continue;
        // An ASSERT, so the first float that fails ends the test and does not print a message for
        // each of the many that may follow.
        ASSERT_EQ(std::strtof(FormatFloat(f).c_str(), nullptr), f) << FormatFloat(f);
    }
}
