// Compares two PNG pictures pixel by pixel:
//
//   numpaths-image-diff A.png B.png [DIFF.png]
//
// prints how many pixels differ and by how much at most (in steps of 1/255 on any channel), and
// writes DIFF.png when asked: the differing pixels in red over a faded copy of A. Exits 0 when the two
// are the same, 1 when they differ, 2 when a file cannot be read or the sizes differ.
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

cairo_surface_t* Load(const char* path) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "numpaths-image-diff: cannot read \"%s\": %s\n", path,
                     cairo_status_to_string(cairo_surface_status(s)));
        cairo_surface_destroy(s);
        return nullptr;
    }
    // One format for both, whatever each file was written as.
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(argb);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    cairo_surface_flush(argb);
    return argb;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: numpaths-image-diff A.png B.png [DIFF.png]\n");
        return 2;
    }
    cairo_surface_t* a = Load(argv[1]);
    cairo_surface_t* b = a ? Load(argv[2]) : nullptr;
    if (!a || !b) return 2;
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b)) {
        std::fprintf(stderr, "numpaths-image-diff: %s is %dx%d, %s is %dx%d\n", argv[1], w, h, argv[2],
                     cairo_image_surface_get_width(b), cairo_image_surface_get_height(b));
        return 2;
    }
    cairo_surface_t* diff = argc == 4 ? cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h) : nullptr;
    const int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
    const unsigned char* pa = cairo_image_surface_get_data(a);
    const unsigned char* pb = cairo_image_surface_get_data(b);
    unsigned char* pd = diff ? cairo_image_surface_get_data(diff) : nullptr;
    const int sd = diff ? cairo_image_surface_get_stride(diff) : 0;
    long differing = 0;
    int most = 0;
    for (int y = 0; y < h; ++y) {
        const uint32_t* ra = reinterpret_cast<const uint32_t*>(pa + size_t(sa) * size_t(y));
        const uint32_t* rb = reinterpret_cast<const uint32_t*>(pb + size_t(sb) * size_t(y));
        uint32_t* rd = pd ? reinterpret_cast<uint32_t*>(pd + size_t(sd) * size_t(y)) : nullptr;
        for (int x = 0; x < w; ++x) {
            int d = 0;
            for (int shift = 0; shift < 32; shift += 8)
                d = std::max(d, std::abs(int((ra[x] >> shift) & 0xff) - int((rb[x] >> shift) & 0xff)));
            if (d > 0) ++differing;
            most = std::max(most, d);
            if (rd) {
                uint32_t grey = ((ra[x] >> 16 & 0xff) + (ra[x] >> 8 & 0xff) + (ra[x] & 0xff)) / 3 / 3 + 170;
                rd[x] = d > 0 ? 0xffff0000u : (0xffu << 24) | (grey << 16) | (grey << 8) | grey;
            }
        }
    }
    std::printf("%ld of %ld pixels differ, by at most %d/255\n", differing, long(w) * long(h), most);
    if (diff) {
        cairo_surface_mark_dirty(diff);
        cairo_surface_write_to_png(diff, argv[3]);
        cairo_surface_destroy(diff);
    }
    cairo_surface_destroy(a);
    cairo_surface_destroy(b);
    return differing > 0 ? 1 : 0;
}
