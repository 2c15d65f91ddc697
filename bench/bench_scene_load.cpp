// Loading a scene file of 1,000, 10,000 and 100,000 objects with four components each (one of them a
// renderer), against parsing the same text with nlohmann-json and freeing the document, as the load
// does. The load includes that same parse and free, the checks of every field and reference, creating
// the objects and components, setting the fields and running the creation and enable hooks; the objects
// are destroyed outside the timed region.
// Leaving the scene of 100,000 objects (every disable and destroy hook, the renderers and tags leaving
// their lists, the memory freed) is measured against building it.
#include "engine/assets/AssetLibrary.h"
#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

namespace {

struct Body : np::Component {
    float mass = 1;
    np::Vec3 velocity{0};
    bool isKinematic = false;
};
struct Label : np::Component {
    std::string text;
    np::Color color;
    int32_t size = 12;
};
struct Link : np::Component {
    np::Handle<np::SceneObject> next;
    np::Handle<Body> body;
    std::vector<float> weights;
};
// A renderer that draws nothing: the bench measures the lists it joins and leaves, not drawing.
struct Mark : np::Renderer {
    int32_t layer = 0;
    void Draw(np::RenderContext&) override {}
};

void Register(np::ComponentRegistry& r) {
    r.Component<Body>("Body")
        .Field("mass", &Body::mass)
        .Field("velocity", &Body::velocity)
        .Field("isKinematic", &Body::isKinematic);
    r.Component<Label>("Label")
        .Field("text", &Label::text)
        .Field("color", &Label::color)
        .Field("size", &Label::size);
    r.Component<Link>("Link")
        .Field("next", &Link::next)
        .Field("body", &Link::body)
        .Field("weights", &Link::weights);
    r.Component<Mark>("Mark").Field("layer", &Mark::layer);
}

std::string SceneText(int objects) {
    std::string s = "{\"name\": \"Bench\", \"objects\": [\n";
    for (int i = 0; i < objects; ++i) {
        std::string id = "o", next = "o";
        id += std::to_string(i);
        next += std::to_string((i + 1) % objects);
        s += "{\"id\": \"" + id + "\", \"name\": \"Object " + std::to_string(i) +
             "\", \"tag\": \"Untagged\", " + "\"transform\": {\"position\": [" + std::to_string(i) +
             ", 0.1, -7.5], \"rotation\": [0, 90, 0]}, " + "\"components\": [" +
             "{\"type\": \"Body\", \"mass\": 2.5, \"velocity\": [1, 0, 0.5]}, " +
             "{\"type\": \"Label\", \"text\": \"label " + std::to_string(i) +
             "\", \"color\": [1, 0.5, 0, 1], \"size\": 14}, " +
             "{\"type\": \"Link\", \"next\": {\"ref\": \"" + next + "\"}, \"body\": {\"ref\": \"" + id +
             "\", \"component\": \"Body\"}, \"weights\": [0.25, 0.5]}, " +
             "{\"type\": \"Mark\", \"layer\": " + std::to_string(i % 3) + "}]}";
        s += i + 1 < objects ? ",\n" : "\n";
    }
    return s + "]}";
}

const std::string& Text(int objects) {
    static std::map<int, std::string> texts;
    auto it = texts.find(objects);
    if (it == texts.end()) it = texts.emplace(objects, SceneText(objects)).first;
    return it->second;
}

struct Loader {
    np::ComponentRegistry registry;
    std::unique_ptr<np::AssetLibrary> lib;
    np::Runtime rt;

    Loader() {
        Register(registry);
        lib = std::make_unique<np::AssetLibrary>(registry, ".");
    }

    void Build(const std::string& text) { lib->BuildScene(rt, text, "bench.json"); }
    // Outside the timed region: listing the objects is no part of loading them.
    void Check(benchmark::State& state, size_t objects) {
        if (rt.Objects().size() != objects) state.SkipWithError("the scene was not built");
    }
};

void BM_SceneLoad(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    const std::string& text = Text(int(n));
    Loader loader;
    for (auto _ : state) {
        loader.Build(text);
        state.PauseTiming();
        loader.Check(state, n);
        loader.rt.Shutdown();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_SceneLoad)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneLoad)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_JsonParseAndFree(benchmark::State& state) {
    const std::string& text = Text(int(state.range(0)));
    for (auto _ : state) {
        nlohmann::json doc = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_JsonParseAndFree)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The whole scene leaving at once, as a scene load or the end of the game takes it down.
void BM_SceneLeave(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    const std::string& text = Text(int(n));
    Loader loader;
    for (auto _ : state) {
        state.PauseTiming();
        loader.Build(text);
        loader.Check(state, n);
        state.ResumeTiming();
        loader.rt.Shutdown();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_SceneLeave)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
