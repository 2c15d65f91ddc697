// Loading a scene file of 1,000 objects with three components each, against parsing the same text with
// nlohmann-json alone. The load includes that same parse, the checks of every field and reference,
// creating the objects and components, setting the fields and running the creation and enable hooks;
// the objects are destroyed outside the timed region.
#include "engine/assets/AssetLibrary.h"
#include "engine/core/Runtime.h"

#include <benchmark/benchmark.h>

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
             "\", \"component\": \"Body\"}, \"weights\": [0.25, 0.5]}]}";
        s += i + 1 < objects ? ",\n" : "\n";
    }
    return s + "]}";
}

const std::string& Text() {
    static const std::string text = SceneText(1000);
    return text;
}

void BM_SceneLoad(benchmark::State& state) {
    np::ComponentRegistry registry;
    Register(registry);
    np::AssetLibrary lib(registry, ".");
    np::Runtime rt;
    for (auto _ : state) {
        lib.BuildScene(rt, Text(), "bench.json");
        state.PauseTiming();
        if (rt.Objects().size() != 1000) state.SkipWithError("the scene was not built");
        rt.Shutdown();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size()));
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond);

void BM_JsonParseOnly(benchmark::State& state) {
    for (auto _ : state) {
        nlohmann::json doc = nlohmann::json::parse(Text());
        benchmark::DoNotOptimize(doc);
        state.PauseTiming();
        doc = nullptr; // freeing the document is not part of parsing it
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Text().size()));
}
BENCHMARK(BM_JsonParseOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
