/*
 * A kept picture is held in two structures that change together: a hash map from key to picture,
 * and a recency list whose nodes point at the map's own key strings. Find moves a hit to the front
 * of the list; after a miss, Admits counts the request and Insert stores the picture, then evicts
 * from the back.
 */
#include "engine/render/cairo/RasterCache.h"

#include <cairo.h>

#include <algorithm>

namespace np {

namespace {
// The asked-for set only needs to remember the last few frames; past this it starts again.
constexpr size_t ASKED_LIMIT = 8192;
} // namespace

// A 1080 x 1920 canvas at 4 bytes a pixel has 8294400 bytes and gets 3110400; one of 640000 bytes
// would get 240000, so it is raised to 2097152.
size_t RasterCache::BudgetFor(size_t canvasBytes) {
    return std::clamp(canvasBytes / 8 * 3, size_t(2) << 20, size_t(4) << 20);
}

RasterCache::~RasterCache() {
    Clear();
}

cairo_surface_t* RasterCache::Find(const std::string& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        ++misses_;
        return nullptr;
    }
    ++hits_;
    uses_.splice(uses_.begin(), uses_, it->second.use);
    return it->second.picture;
}

bool RasterCache::Admits(const std::string& key) {
    size_t h = std::hash<std::string>{}(key);
    auto it = asked_.find(h);
    if (it != asked_.end()) {
        // The first request stores 1, the second makes it 2 and is refused, the third reaches 3
        // and is admitted.
        if (++it->second < ASKS_TO_KEEP) return false;
        asked_.erase(it);
        return true;
    }
    if (asked_.size() >= ASKED_LIMIT) asked_.clear();
    asked_.emplace(h, 1);
    return false;
}

void RasterCache::Insert(const std::string& key, cairo_surface_t* picture) {
    size_t bytes =
        size_t(cairo_image_surface_get_stride(picture)) * size_t(cairo_image_surface_get_height(picture));
    auto [it, fresh] = entries_.try_emplace(key, Entry{picture, bytes, {}});
    if (!fresh) { // asked for twice before it was kept: keep the newer picture
        cairo_surface_destroy(it->second.picture);
        bytes_ -= it->second.bytes;
        it->second.picture = picture;
        it->second.bytes = bytes;
        uses_.splice(uses_.begin(), uses_, it->second.use);
    } else {
        uses_.push_front(&it->first);
        it->second.use = uses_.begin();
    }
    bytes_ += bytes;
    Evict();
}

void RasterCache::Evict() {
    // The last entry stays even when it alone exceeds the budget, so Insert never destroys the
    // picture it was just given.
    while (bytes_ > budget_ && uses_.size() > 1) {
        const std::string* oldest = uses_.back();
        uses_.pop_back();
        auto it = entries_.find(*oldest);
        bytes_ -= it->second.bytes;
        cairo_surface_destroy(it->second.picture);
        entries_.erase(it);
    }
}

void RasterCache::Clear() {
    for (auto& [key, e] : entries_) cairo_surface_destroy(e.picture);
    entries_.clear();
    uses_.clear();
    asked_.clear();
    bytes_ = 0;
}

} // namespace np
