// The input script reader takes any bytes: it either returns a script or throws the one error type
// that names what is wrong.
#include "engine/platform/headless/InputScript.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        np::InputScript s = np::InputScript::Parse(text, "fuzz.json");
        np::Runtime rt;
        np::Input& input = rt.AddSystem<np::Input>();
        np::ScriptPlayer player(s, [](np::Vec3 w) -> std::optional<np::Vec2> { return np::Vec2(w.x, w.z); });
        for (int i = 0; i < 8; ++i) player(input);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
