#pragma once
// The share code: a level as a short text that survives a chat message and a link's fragment. It holds
// the level's name and pieces and nothing else: no file, no key of any store, no component; a reader
// builds the level from it only through the editor's own model, with the model's limits.
//
// Format 1, before base64url (CodeBytes.h):
//
//   version             one byte, 1
//   name                varint length, then UTF-8 bytes
//   routes              varint count; each: colour, start x, start z, end x, end z (varints, grid
//                       steps from the lowest grid point), start number, target number (zigzag varints)
//   gates               varint count; each: x, z, operation, operand (zigzag), width, turn
//   walls               varint count; each: x, z, length, turn
//   coins               varint count; each: x, z
//   checksum            CRC-32 of every byte before it, four bytes, little-endian
//
// A reader of a later format keeps reading format 1: the version byte says which one a code is.
//
//   EncodeLevel(model)       the code of a level that CheckPlayable accepts (empty otherwise)
//   DecodeLevel(text)        the level, or a message for the player saying what is wrong with the code
//   CodeOfLink(text)         what follows '#' in a link, or the text itself when it has none
//   LinkOf(base, code)       base (up to any '#' it has) + '#' + code
#include "game/editor/LevelModel.h"

#include <optional>
#include <string>
#include <string_view>

namespace game::editor {

constexpr uint8_t SHARE_CODE_VERSION = 1;
// A full board of pieces and a long name come to under 900 characters.
constexpr size_t MAX_CODE_CHARS = 1200;

std::string EncodeLevel(const LevelModel& model);

struct DecodedLevel {
    std::optional<LevelModel> level;
    std::string error; // set when level is empty
};
DecodedLevel DecodeLevel(std::string_view text);

std::string_view CodeOfLink(std::string_view text);
std::string LinkOf(std::string_view base, std::string_view code);

} // namespace game::editor
