#pragma once
// Where the game keeps what it writes for this user: $XDG_DATA_HOME/numpaths, else
// ~/.local/share/numpaths. Only those two fixed places are ever used; the environment chooses the base
// folder, never a file name.
#include <filesystem>
#include <string>

namespace game {

// The folder, not created yet. Empty when neither variable gives an absolute path.
std::filesystem::path UserDataFolder();

// The random id of this install: read from the folder's "device-id" file, or made (32 hex digits) and
// written there the first time. A folder that cannot be written gives an id for this run only, with a
// warning; a file that does not hold an id is replaced, with a warning.
std::string LoadOrMakeDeviceId(const std::filesystem::path& folder);

} // namespace game
