// numpaths-icon OUTDIR: draws the game's home-screen icons with the game's own sprites and canvas, so
// they follow the sprites when those change: a purple route drawn from its start pad up to its end
// ring, the mover halfway along carrying its number, on the board's colour. Writes icon-192.png,
// icon-512.png and apple-touch-icon.png (180) into OUTDIR; exits 0 when all are written, 2 when the
// arguments or the sprites cannot be used, 1 when a file cannot be written.
//
// The pictures are full-bleed squares whose drawing keeps inside the middle circle of 80% of the side:
// a launcher may cut them to a circle, a squircle or a rounded square without losing any of it.
#include "engine/core/Log.h"
#include "engine/render/Sprites.h"
#include "engine/render/cairo/CairoCanvas.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef NUMPATHS_SOURCE_ASSETS
#define NUMPATHS_SOURCE_ASSETS "assets"
#endif

namespace {

// A point of the route on the 100 x 100 design square (y up), a cubic curve from the pad to the ring.
np::Vec2 Route(float t) {
    const np::Vec2 a{33, 31}, b{33, 58}, c{67, 42}, d{67, 69};
    const float u = 1 - t;
    return a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t);
}

const np::SpriteDef& Sprite(const char* name) {
    const np::SpriteDef* sprite = np::SpriteLibrary::Shared().Find(name);
    if (!sprite) throw std::runtime_error(std::string("the sprite list has no \"") + name + "\"");
    return *sprite;
}

void DrawIcon(np::Canvas& canvas) {
    const float u = canvas.Size().x / 100; // pixels per design unit
    auto at = [u](np::Vec2 p, float side) {
        return np::Rect{(p.x - side / 2) * u, (p.y - side / 2) * u, side * u, side * u};
    };
    const np::SpriteDef& pad = Sprite("start_purple");
    canvas.Clear(Sprite("board").fill);

    // The drawn line stops at the ring's edge, so the ring's hole stays open.
    std::vector<np::Vec2> route;
    for (int i = 0; i <= 40; ++i) route.push_back(Route(0.85f * float(i) / 40) * u);
    canvas.StrokePolyline(route, 8 * u, pad.fill);

    np::DrawSprite(canvas, &Sprite("end_purple"), at(Route(1), 20), np::Color::White());
    np::DrawSprite(canvas, &pad, at(Route(0), 19), np::Color::White());
    const np::Vec2 mover = Route(0.5f);
    np::DrawSprite(canvas, &Sprite("mover_purple"), at(mover, 21), np::Color::White());

    np::TextStyle number;
    number.size = 13 * u;
    number.bold = true;
    number.color = np::Color::White();
    number.outline = np::Color(0.2f, 0.22f, 0.28f, 1);
    number.outlineWidth = 1.2f * u;
    canvas.DrawText("5", {mover.x * u, (mover.y - 0.35f * 13) * u}, number);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: numpaths-icon OUTDIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const std::string list = std::string(NUMPATHS_SOURCE_ASSETS) + "/sprites.json";
    try {
        std::ifstream in(list, std::ios::binary);
        if (!in) throw std::runtime_error(list + ": cannot be read");
        std::stringstream text;
        text << in.rdbuf();
        np::SpriteLibrary::Shared().Load(text.str(), list, NUMPATHS_SOURCE_ASSETS, &np::CairoCanvas::LoadPng);
        std::filesystem::create_directories(out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "numpaths-icon: %s\n", e.what());
        return 2;
    }
    const struct {
        const char* name;
        int size;
    } icons[] = {{"icon-192.png", 192}, {"icon-512.png", 512}, {"apple-touch-icon.png", 180}};
    for (const auto& icon : icons) {
        np::CairoCanvas canvas(icon.size, icon.size);
        try {
            DrawIcon(canvas);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "numpaths-icon: %s\n", e.what());
            return 2;
        }
        if (!canvas.WritePng((out / icon.name).string())) return 1;
    }
    return 0;
}
