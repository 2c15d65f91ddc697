/*
 * Logs that a stored text could not be read whole; LoadGameData passes fellBack as true when the
 * last whole copy replaced the record.
 */
#include "game/flow/SaveManager.h"

#include "engine/core/Log.h"

namespace game {

void SaveManager::Damaged(const std::string& key, const std::string& aside, bool fellBack) {
    np::Log::Error("Stored record \"" + key + "\" cannot be read whole; its text is kept aside as \"" +
                   aside +
                   (fellBack ? "\" and the record is the last one saved whole"
                             : "\" and the record keeps what could be read"));
}

} // namespace game
