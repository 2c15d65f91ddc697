#include "engine/render/cairo/RasterCache.h"

#include <cairo.h>
#include <gtest/gtest.h>

using namespace np;

namespace {
// A picture of 64 x 64 pixels: 16 KB.
cairo_surface_t* Picture() {
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
}
} // namespace

TEST(RasterCache, KeepsWhatIsAskedForThriceWithinItsBudgetLeastRecentFirstOut) {
    RasterCache cache(3 * 16384);
    EXPECT_FALSE(cache.Admits("a")) << "the first time a key is only noted";
    EXPECT_FALSE(cache.Admits("b"));
    EXPECT_FALSE(cache.Admits("a")) << "nor the second: it may be a line holding still for a frame";
    EXPECT_TRUE(cache.Admits("a"));
    EXPECT_FALSE(cache.Admits("a")) << "counted again from the start once admitted";
    for (const char* key : {"a", "b", "c"}) cache.Insert(key, Picture());
    EXPECT_EQ(cache.Count(), 3u);
    EXPECT_EQ(cache.Bytes(), 3u * 16384);
    ASSERT_NE(cache.Find("a"), nullptr); // used: "b" is now the least recent
    cache.Insert("d", Picture());
    EXPECT_EQ(cache.Count(), 3u);
    EXPECT_EQ(cache.Find("b"), nullptr);
    EXPECT_NE(cache.Find("a"), nullptr);
    EXPECT_NE(cache.Find("d"), nullptr);
    // Kept again under the same key: the newer picture replaces the older, nothing leaks.
    cache.Insert("d", Picture());
    EXPECT_EQ(cache.Bytes(), 3u * 16384);
    // One picture over the budget is still kept (it is about to be drawn), alone.
    RasterCache small(1000);
    small.Insert("x", Picture());
    EXPECT_EQ(small.Count(), 1u);
    small.Insert("y", Picture());
    EXPECT_EQ(small.Count(), 1u);
    EXPECT_NE(small.Find("y"), nullptr);
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(cache.Bytes(), 0u);
    EXPECT_EQ(RasterCache::BudgetFor(540 * 960 * 4), size_t(2) << 20);
    EXPECT_EQ(RasterCache::BudgetFor(1080 * 1920 * 4), size_t(1080 * 1920 * 4) / 8 * 3);
    EXPECT_EQ(RasterCache::BudgetFor(4000 * 4000 * 4), size_t(4) << 20);
}
