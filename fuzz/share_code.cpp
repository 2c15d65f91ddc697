// The share code reader takes any text: it gives a level that passes every check of the model, or a
// message, and never crashes. A checksum would stop almost every mutated input at the door, so half of
// the inputs are taken as the bytes inside a code and given a good checksum first: those reach the
// reader of the pieces. A level that is read writes back to a code that reads as the same level, and
// its scene names no template but the puzzle's own.
#include "game/editor/CodeBytes.h"
#include "game/editor/LevelScene.h"
#include "game/editor/ShareCode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace game::editor;

namespace {

bool OnlyPuzzleTemplates(const nlohmann::ordered_json& j) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "template") {
                const std::string t = it->get<std::string>();
                if (t != "levelStage" && t != "route" && t != "gate" && t != "wall" && t != "coin" &&
                    t != "levelPanels")
                    return false;
            }
            if (!OnlyPuzzleTemplates(*it)) return false;
        }
    } else if (j.is_array()) {
        for (const auto& v : j)
            if (!OnlyPuzzleTemplates(v)) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string text;
    if (data[0] & 1) {
        text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    } else {
        std::vector<uint8_t> body(data + 1, data + size);
        const uint32_t crc = Crc32(body.data(), body.size());
        for (int k = 0; k < 4; ++k) body.push_back(uint8_t(crc >> (8 * k)));
        text = Base64UrlEncode(body);
    }
    const DecodedLevel d = DecodeLevel(text);
    if (!d.level) {
        if (d.error.empty()) __builtin_trap();
        return 0;
    }
    if (!CheckPlayable(*d.level).empty()) __builtin_trap();
    const DecodedLevel again = DecodeLevel(EncodeLevel(*d.level));
    if (!again.level || !(*again.level == *d.level)) __builtin_trap();
    if (!OnlyPuzzleTemplates(LevelSceneJson(*d.level, SceneUse::PlayFromLink))) __builtin_trap();
    const ReadLevel read = ReadLevelScene(LevelSceneText(*d.level, SceneUse::Shipped), "fuzz.json");
    if (!read.level || !(*read.level == *d.level)) __builtin_trap();
    return 0;
}
