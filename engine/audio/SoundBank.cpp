/*
 * Turns the JSON text of a sounds file into playable 16-bit sounds and finds them by name. Load
 * parses the text, has ParseSound and ParseLayer check it into recipes, renders those with
 * Synthesize and packs the result with Sound::Of. Checking comes wholly before rendering, and a
 * refusal travels as the AssetError thrown by Fail, so the bank's list is replaced only once
 * everything has succeeded. That list is in name order, which Find's binary search depends on.
 */
#include "engine/audio/SoundBank.h"

#include "engine/assets/AssetLibrary.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace np {

namespace {

using nlohmann::json;

// Being noreturn, it lets callers test and carry on without an else: what follows a failed check
// never runs.
[[noreturn]] void Fail(const std::string& file, const std::string& where, const std::string& what) {
    throw AssetError(file + ": " + where + ": " + what);
}

struct Range {
    float min, max;
};

// The layer's number fields with the values a designer may give them.
struct NumberField {
    const char* name;
    // A pointer to member lets one loop in ParseLayer fill whichever field a row names.
    float ToneLayer::*member;
    Range range;
};
// Both ends of a range are allowed. A plain float field needs only a row here to be read, checked
// and reported; fields of another shape have their own branch in ParseLayer.
const NumberField NUMBER_FIELDS[] = {
    {"frequency", &ToneLayer::frequency, {1, 20000}},
    {"slide", &ToneLayer::slide, {-50, 50}},
    {"slideAccel", &ToneLayer::slideAccel, {-500, 500}},
    {"minFrequency", &ToneLayer::minFrequency, {1, 20000}},
    {"maxFrequency", &ToneLayer::maxFrequency, {1, 20000}},
    {"duty", &ToneLayer::duty, {0, 1}},
    {"dutySweep", &ToneLayer::dutySweep, {-20, 20}},
    {"attack", &ToneLayer::attack, {0, SoundBank::LONGEST}},
    {"sustain", &ToneLayer::sustain, {0, SoundBank::LONGEST}},
    {"punch", &ToneLayer::punch, {0, 1}},
    {"decay", &ToneLayer::decay, {0, SoundBank::LONGEST}},
    {"noise", &ToneLayer::noise, {0, 1}},
    {"lowpass", &ToneLayer::lowpass, {0, 20000}},
    {"lowpassSweep", &ToneLayer::lowpassSweep, {-50, 50}},
    {"resonance", &ToneLayer::resonance, {0, 1}},
    {"highpass", &ToneLayer::highpass, {0, 20000}},
    {"volume", &ToneLayer::volume, {0, 1}},
    {"delay", &ToneLayer::delay, {0, SoundBank::LONGEST}},
};

// The error text in ParseLayer lists these names by hand, so a new wave has to be added there too.
const std::pair<const char*, Waveform> WAVES[] = {{"square", Waveform::Square},
                                                  {"triangle", Waveform::Triangle},
                                                  {"saw", Waveform::Saw},
                                                  {"sine", Waveform::Sine},
                                                  {"noise", Waveform::Noise}};

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

float Number(const json& v, const Range& r, const std::string& file, const std::string& where,
             const std::string& field) {
    if (!v.is_number()) Fail(file, where, Quoted(field) + " must be a number");
    const double d = v.get<double>();
    // Asked as "not inside", so a NaN would be refused too. The bounds are floats widened to
    // double: 0.01f becomes about 0.0099999998, so a ratio written as 0.01 still passes.
    if (!(d >= r.min && d <= r.max)) {
        char text[96];
        std::snprintf(text, sizeof text, " must be from %g to %g", double(r.min), double(r.max));
        Fail(file, where, Quoted(field) + text);
    }
    return float(d);
}

// FNV-1a: each sound's noise differs from the others' without a seed in the file.
uint32_t NameSeed(const std::string& name, size_t layer) {
    // The layer number goes in last. Multiplying by an odd constant maps different 32-bit values
    // to different results, so two layers of one sound never share a seed. Renaming a sound
    // changes its noise unless the file gives a seed.
    uint32_t h = 2166136261u;
    // The cast keeps bytes above 127 from being sign-extended where char is signed, which would
    // change the hash between platforms.
    for (char c : name) h = (h ^ uint8_t(c)) * 16777619u;
    return (h ^ uint32_t(layer)) * 16777619u;
}

// Fields the file leaves out keep ToneLayer's defaults. The derived seed is set before the loop,
// so a "seed" key replaces it wherever it stands in the object.
ToneLayer ParseLayer(const json& j, const std::string& file, const std::string& where, bool topLevel,
                     uint32_t seed) {
    if (!j.is_object()) Fail(file, where, "must be an object");
    ToneLayer l;
    l.seed = seed;
    for (auto m = j.begin(); m != j.end(); ++m) {
        const std::string& key = m.key();
        const json& v = m.value();
        if (topLevel && key == "layers") continue;
        bool known = false;
        for (const NumberField& f : NUMBER_FIELDS) {
            if (key != f.name) continue;
            l.*f.member = Number(v, f.range, file, where, key);
            known = true;
        }
        if (known) continue;
        if (key == "wave") {
            if (!v.is_string()) Fail(file, where, "\"wave\" must be a name");
            const std::string name = v.get<std::string>();
            auto it = std::find_if(std::begin(WAVES), std::end(WAVES),
                                   [&](const auto& w) { return name == w.first; });
            if (it == std::end(WAVES))
                Fail(file, where, "unknown wave " + Quoted(name) + " (square, triangle, saw, sine, noise)");
            l.wave = it->second;
        } else if (key == "vibrato") {
            if (!v.is_object())
                Fail(file, where, "\"vibrato\" must be { \"depth\": semitones, \"rate\": Hz }");
            // Either part may be missing. Depth stays 0 by default, and a rate alone then has no
            // effect, since the synthesizer skips vibrato at zero depth.
            for (auto w = v.begin(); w != v.end(); ++w) {
                if (w.key() == "depth")
                    l.vibratoDepth = Number(w.value(), {0, 24}, file, where, "vibrato.depth");
                else if (w.key() == "rate")
                    l.vibratoRate = Number(w.value(), {0, 100}, file, where, "vibrato.rate");
                else
                    Fail(file, where, "unknown field \"vibrato." + w.key() + "\"");
            }
        } else if (key == "steps") {
            if (!v.is_array()) Fail(file, where, "\"steps\" must be a list of { \"at\": s, \"ratio\": r }");
            // The message spells out the limit, so it must change together with MOST_STEPS.
            if (v.size() > SoundBank::MOST_STEPS) Fail(file, where, "\"steps\" may hold at most 16 steps");
            for (size_t i = 0; i < v.size(); ++i) {
                const std::string at = "steps[" + std::to_string(i) + "]";
                if (!v[i].is_object()) Fail(file, where, Quoted(at) + " must be { \"at\": s, \"ratio\": r }");
                PitchStep s;
                for (auto w = v[i].begin(); w != v[i].end(); ++w) {
                    if (w.key() == "at")
                        s.at = Number(w.value(), {0, SoundBank::LONGEST}, file, where, at + ".at");
                    else if (w.key() == "ratio")
                        s.ratio = Number(w.value(), {0.01f, 100}, file, where, at + ".ratio");
                    else
                        Fail(file, where, "unknown field \"" + at + "." + w.key() + "\"");
                }
                // File order is kept and matters: StepRatio takes the last entry whose time has
                // come. With frequency 988 and a step of 1.335 at 0.06, the pitch is about 1319 Hz
                // from 0.06 s on; ratios do not multiply up from step to step.
                l.steps.push_back(s);
            }
        } else if (key == "seed") {
            // The type test comes first, so the value is only fetched as unsigned when it is one.
            // -1 and 5.0 are both refused.
            if (!v.is_number_unsigned() || v.get<uint64_t>() > 0xFFFFFFFFull)
                Fail(file, where, "\"seed\" must be a whole number from 0 to 4294967295");
            l.seed = uint32_t(v.get<uint64_t>());
        } else {
            Fail(file, where, "unknown field " + Quoted(key));
        }
    }
    // Checked after the loop because keys come in any order and either limit may be a default: a
    // minFrequency of 17000 alone fails against the default maximum of 16000.
    if (l.minFrequency > l.maxFrequency) Fail(file, where, "\"minFrequency\" is above \"maxFrequency\"");
    return l;
}

SoundRecipe ParseSound(const json& j, const std::string& file, const std::string& name) {
    const std::string where = "sound " + Quoted(name);
    if (!j.is_object()) Fail(file, where, "must be an object");
    SoundRecipe recipe;
    if (!j.contains("layers")) {
        // The whole object is the single layer, so its "volume" becomes the layer's and the
        // recipe's stays 1.
        recipe.layers.push_back(ParseLayer(j, file, where, false, NameSeed(name, 0)));
    } else {
        const json& layers = j["layers"];
        if (!layers.is_array() || layers.empty()) Fail(file, where, "\"layers\" must be a list of layers");
        if (layers.size() > SoundBank::MOST_LAYERS) Fail(file, where, "\"layers\" may hold at most 8 layers");
        // Tone fields beside "layers" would belong to no layer, so they are refused rather than
        // silently ignored.
        for (auto m = j.begin(); m != j.end(); ++m)
            if (m.key() != "layers" && m.key() != "volume")
                Fail(file, where, "beside \"layers\" only \"volume\" may stand, not " + Quoted(m.key()));
        if (j.contains("volume")) recipe.volume = Number(j["volume"], {0, 1}, file, where, "volume");
        for (size_t i = 0; i < layers.size(); ++i)
            recipe.layers.push_back(ParseLayer(layers[i], file, where + ", layer " + std::to_string(i), false,
                                               NameSeed(name, i)));
    }
    // Each time may pass its own range and the sum still be too long: a sustain of 4 with default
    // attack and decay lasts about 4.11 s, tail included.
    if (!(RecipeSeconds(recipe) <= SoundBank::LONGEST)) Fail(file, where, "lasts longer than 4 seconds");
    return recipe;
}

} // namespace

Sound Sound::Of(std::string name, const std::vector<float>& samples) {
    Sound s;
    s.name = std::move(name);
    float peak = 0;
    // Non-finite samples are left out, as one infinity would make the step infinite and flatten
    // the rest to zero.
    for (float v : samples)
        if (std::isfinite(v)) peak = std::max(peak, std::fabs(v));
    // With a peak of 0.5, a sample of 0.1 is stored as 6553 and At gives back about 0.09999. A
    // silent sound gets a nonzero step so the division below stays defined.
    s.step = peak > 0 ? peak / 32767 : 1.0f / 32767;
    s.samples.reserve(samples.size() + 1);
    for (float v : samples)
        s.samples.push_back(
            int16_t(std::isfinite(v) ? std::clamp(std::lround(v / s.step), -32767L, 32767L) : 0));
    s.samples.push_back(0); // the guard
    return s;
}

void SoundBank::Load(const std::string& jsonText, const std::string& fileName, int sampleRate) {
    json root;
    try {
        root = json::parse(jsonText);
    } catch (const json::exception& e) { // a parse error, or a number too large for any type
        Fail(fileName, "not valid JSON", e.what());
    }
    // The order of tests matters: operator[] on a mutable json would insert a missing key, and
    // throws on anything that is not an object or null.
    if (!root.is_object() || !root.contains("sounds") || !root["sounds"].is_object())
        Fail(fileName, "top level", "needs an object \"sounds\"");
    for (auto m = root.begin(); m != root.end(); ++m)
        if (m.key() != "sounds") Fail(fileName, "top level", "unknown field " + Quoted(m.key()));
    // The map also sorts by name, and the sounds are made in its order, as Find requires.
    std::map<std::string, SoundRecipe> recipes; // every recipe is read before any sound is made
    float seconds = 0;
    for (auto it = root["sounds"].begin(); it != root["sounds"].end(); ++it) {
        recipes[it.key()] = ParseSound(it.value(), fileName, it.key());
        seconds += RecipeSeconds(recipes[it.key()]);
    }
    // Tested before rendering, so an overlong file costs no synthesis.
    if (seconds > LONGEST_FILE) {
        char text[96];
        std::snprintf(text, sizeof text, "the sounds last %.1f s in all, more than 60", double(seconds));
        Fail(fileName, "top level", text);
    }
    std::vector<Sound> made;
    made.reserve(recipes.size());
    for (const auto& [name, recipe] : recipes)
        made.push_back(Sound::Of(name, Synthesize(recipe, sampleRate)));
    // Pointers from Find, and sample pointers taken from the old sounds, dangle from here on.
    sounds_ = std::move(made);
}

// The result points into the bank and lasts until the next Load or Clear; an unknown name gives
// nullptr.
const Sound* SoundBank::Find(std::string_view name) const {
    auto it = std::lower_bound(sounds_.begin(), sounds_.end(), name,
                               [](const Sound& s, std::string_view n) { return s.name < n; });
    // lower_bound gives the first name not below the one sought, which may be a different sound or
    // the end, hence both tests.
    return it != sounds_.end() && it->name == name ? &*it : nullptr;
}

} // namespace np
