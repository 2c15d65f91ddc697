#pragma once
// Where the player's own levels are kept ("My levels"): each is the text of its scene file under an id
// that the shelf makes itself from plain letters and digits, so nothing a player types ever becomes part
// of a path or a key beyond its own.
//
//   FolderShelf(folder)   the desktop: one file <id>.json per level in a folder of the user's data
//                         (written to a side file and renamed over, so a crash leaves the old one whole)
//   StoreShelf(store)     the browser: one item per level in a store of its own (local storage under a
//                         prefix of its own, apart from the game's progress, so resetting the progress
//                         keeps the player's levels); a memory store in tests
//
//   Ids()                 the saved levels' ids, sorted
//   Read(id) / Write(id, text) / Remove(id)   false with the reason in `error` when it cannot
//   NewId(shelf, name)    an id for a new level, from its name, not yet on the shelf
//   IsShelfId(text)       whether a text is an id the shelf could have made
#include "engine/storage/PreferenceStore.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game::editor {

class LevelShelf {
  public:
    virtual ~LevelShelf() = default;
    virtual std::vector<std::string> Ids() const = 0;
    virtual std::optional<std::string> Read(const std::string& id, std::string& error) const = 0;
    virtual bool Write(const std::string& id, const std::string& text, std::string& error) = 0;
    virtual bool Remove(const std::string& id, std::string& error) = 0;
    // Where a level is kept, for the player to find it ("/home/me/.local/share/numpaths/levels/x.json").
    virtual std::string Where(const std::string& id) const = 0;
};

constexpr size_t MAX_SHELF_ID = 40;
bool IsShelfId(std::string_view id);
std::string NewId(const LevelShelf& shelf, const std::string& name);

class FolderShelf final : public LevelShelf {
  public:
    explicit FolderShelf(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::vector<std::string> Ids() const override;
    std::optional<std::string> Read(const std::string& id, std::string& error) const override;
    bool Write(const std::string& id, const std::string& text, std::string& error) override;
    bool Remove(const std::string& id, std::string& error) override;
    std::string Where(const std::string& id) const override;
    const std::filesystem::path& Folder() const { return folder_; }

  private:
    std::filesystem::path File(const std::string& id) const { return folder_ / (id + ".json"); }
    std::filesystem::path folder_;
};

class StoreShelf final : public LevelShelf {
  public:
    explicit StoreShelf(std::unique_ptr<np::PreferenceStore> store) : own_(std::move(store)), store_(*own_) {}
    std::vector<std::string> Ids() const override;
    std::optional<std::string> Read(const std::string& id, std::string& error) const override;
    bool Write(const std::string& id, const std::string& text, std::string& error) override;
    bool Remove(const std::string& id, std::string& error) override;
    std::string Where(const std::string& id) const override;

  private:
    std::unique_ptr<np::PreferenceStore> own_;
    np::PreferenceStore& store_;
};

} // namespace game::editor
