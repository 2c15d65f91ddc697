#pragma once
// Pictures of drawing calls, kept so that a call made again (the same shape, size, colour and place
// within a pixel; the same text in the same style) is copied instead of rasterised anew. Keys are the
// calls themselves, written out as bytes, so whatever a sprite or label looks like goes through
// unchanged, and a call that changes in any way is simply another key.
//
// A key is taken in only the third time it is asked for: what moves or changes every frame never
// fills the cache, nor does what holds still for a frame now and then (a path being drawn, which
// grows every other frame). The pictures are held up to a budget of bytes; the least recently used
// go first.
//
//   Find(key)              the picture of a key, or null (and notes that the key was asked for)
//   Admits(key)            whether a key missed now was asked for twice before (then it is worth
//                          keeping)
//   Insert(key, picture)   keeps a picture (the cache owns it)
//   Clear()                drops everything (the designer data changed)
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

typedef struct _cairo_surface cairo_surface_t;

namespace np {

class RasterCache {
  public:
    explicit RasterCache(size_t budgetBytes = DEFAULT_BUDGET) : budget_(budgetBytes) {}
    ~RasterCache();
    RasterCache(const RasterCache&) = delete;
    RasterCache& operator=(const RasterCache&) = delete;

    static constexpr size_t DEFAULT_BUDGET = 4 << 20;
    static constexpr int ASKS_TO_KEEP = 3;
    // What a canvas of so many bytes keeps: three eighths of its own size, from 2 to 4 MB. Most
    // pictures hold a byte a pixel (CairoCanvas.h). At 1080 x 1920, 36% of the calls of the busiest
    // level while it plays find their picture in 3 MB (55% in 6 MB), which keeps its frame within a
    // quarter of 1/60 s, and the level's memory within 16 MB.
    static size_t BudgetFor(size_t canvasBytes);

    cairo_surface_t* Find(const std::string& key);
    bool Admits(const std::string& key);
    void Insert(const std::string& key, cairo_surface_t* picture);
    void Clear();

    size_t Bytes() const { return bytes_; }
    size_t Count() const { return entries_.size(); }
    uint64_t Hits() const { return hits_; }
    uint64_t Misses() const { return misses_; }

  private:
    struct Entry {
        cairo_surface_t* picture;
        size_t bytes;
        std::list<const std::string*>::iterator use;
    };
    void Evict();

    size_t budget_;
    size_t bytes_ = 0;
    std::unordered_map<std::string, Entry> entries_;
    std::list<const std::string*> uses_;    // most recent first; points at the map's keys
    std::unordered_map<size_t, int> asked_; // hashes of keys asked for and not kept: how often
    uint64_t hits_ = 0, misses_ = 0;
};

} // namespace np
