// numpaths-level-report OUT: every puzzle level of the build list solved from its scene (and proven by a
// replay), and shown:
//
//   OUT/index.html      the levels in order, each a small picture with its solution drawn over it and
//                       the solver's measures
//   OUT/sheet.png       the same pictures in one image, ten to a row
//   OUT/difficulty.png  the difficulty score against the level's index, chapters of ten marked
//   OUT/levels.json     the measures, one entry per level
//   OUT/tiles/          the pictures
//
// Exits 1 when a level is not solved and proven, 2 on bad input.
#include "app/Game.h"
#include "app/LevelReplay.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/cairo/CairoCanvas.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A 9:16 picture; the page's style and image tags below repeat the 216 as text, so a new width
// must be changed there too.
constexpr int TILE_W = 216, TILE_H = 384; // a phone's shape, small
// LABEL_H is the strip under each picture on the sheet, so one cell is 216 by 384 + 34 = 418.
constexpr int SHEET_COLUMNS = 10, LABEL_H = 34;

// What is kept of one level once its turn in main's loop is over: the model is dropped there, so
// its counts are copied here for the plot, the sheet, the page and the JSON.
struct Entry {
    // The position in build.json's scene list, not in `entries`. It also names the tile file, and
    // skipped scenes leave gaps in it.
    int index = 0;
    std::string name, file;
    game::solver::SolveResult result;
    size_t routes = 0, gates = 0, walls = 0;
};

// The switch has no default, so a compiler can warn when a colour is added to the enum; a value
// outside the cases falls through to white.
np::Color RouteColor(game::LineColor c) {
    switch (c) {
    case game::LineColor::YELLOW:
        return {0.969f, 0.773f, 0.192f, 1};
    case game::LineColor::GREEN:
        return {0.231f, 0.769f, 0.42f, 1};
    case game::LineColor::PURPLE:
        return {0.608f, 0.365f, 0.898f, 1};
    case game::LineColor::RED:
        return {0.949f, 0.314f, 0.314f, 1};
    case game::LineColor::BLUE:
        return {0.227f, 0.553f, 0.949f, 1};
    }
    return np::Color::White();
}

void Text(np::Canvas& c, const std::string& s, np::Vec2 at, float size, np::Color color, np::TextAlign align,
          bool bold = false) {
    np::TextStyle style;
    style.size = size;
    style.color = color;
    style.align = align;
    style.bold = bold;
    c.DrawText(s, at, style);
}

// Rounds through printf formatting: 7.36 gives "7.4", and with 0 decimals 4.0 gives "4". Text
// beyond 31 characters would be cut to fit the buffer.
std::string Fixed(double v, int decimals = 1) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// The difficulty curve: a point per level (its size the number of routes), joined in order.
void Plot(const std::vector<Entry>& entries, const std::string& file) {
    const int W = 1400, H = 700, left = 80, right = 30, bottom = 70, top = 60;
    np::CairoCanvas c(W, H);
    c.Clear({1, 1, 1, 1});
    // Starting at 1 rather than 0 keeps the ceiling at 2 or more, so Y never divides by zero, even
    // with no entries or with every score at 0.
    float most = 1;
    for (const Entry& e : entries) most = std::max(most, e.result.difficulty.score);
    // Rounded up to an even number so that the grid's steps of 2 end exactly on the top line: a
    // highest score of 7.3 gives ceil(3.65) * 2 = 8.
    const float ceiling = std::ceil(most / 2) * 2;
    // Entries are in build order, so the last index is the largest. The axis runs over build
    // indices, and a skipped scene keeps its empty place on it.
    const int count = entries.empty() ? 1 : entries.back().index;
    // Each level sits in the middle of its own slot: with 40 levels a slot is 1290 / 40 = 32.25
    // wide, and level 1 lands at 80 + 16.1.
    auto X = [&](float i) { return float(left) + (i - 0.5f) / float(count) * float(W - left - right); };
    // The canvas has y pointing up, so the bottom margin is the base and higher scores add to it.
    auto Y = [&](float v) { return float(bottom) + v / ceiling * float(H - bottom - top); };
    const np::Color grid{0.88f, 0.88f, 0.9f, 1}, ink{0.2f, 0.22f, 0.28f, 1};
    for (float v = 0; v <= ceiling + 0.01f; v += 2) {
        c.StrokePolyline({{float(left), Y(v)}, {float(W - right), Y(v)}}, 1, grid);
        Text(c, Fixed(v, 0), {float(left) - 10, Y(v) - 5}, 16, ink, np::TextAlign::Right);
    }
    for (int chapter = 0; chapter * 10 < count; ++chapter) {
        // The half step puts the line between two levels: chapter 1 is drawn at 10.5, after level
        // 10 and before level 11, and chapter 0 falls on the left edge.
        const float x = X(float(chapter * 10) + 0.5f);
        c.StrokePolyline({{x, float(bottom)}, {x, float(H - top)}}, 1, grid);
        Text(c, std::to_string(chapter * 10 + 1), {x, float(bottom) - 24}, 16, ink, np::TextAlign::Center);
    }
    // Holds one point per entry in the same order; the dots below look their centres up in it by
    // the entry's position.
    std::vector<np::Vec2> line;
    for (const Entry& e : entries) line.push_back({X(float(e.index)), Y(e.result.difficulty.score)});
    c.StrokePolyline(line, 2, {0.5f, 0.55f, 0.65f, 1});
    const np::Color routeShades[] = {
        {0.25f, 0.55f, 0.95f, 1}, {0.2f, 0.7f, 0.4f, 1}, {0.95f, 0.6f, 0.1f, 1}, {0.9f, 0.25f, 0.3f, 1}};
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // One route takes shade 0, and four or more share shade 3. Raising the count to at least 1
        // before subtracting keeps a level with no routes from wrapping the unsigned value round.
        const np::Color shade = routeShades[std::min<size_t>(3, std::max<size_t>(1, e.routes) - 1)];
        c.FillCircle(line[i], 3.0f + 1.5f * float(e.routes), shade);
        // The ring's radius is 2 more than the dot's, so it stays clear of the dot at every size.
        if (e.result.difficulty.mustWait) c.StrokeCircle(line[i], 5.0f + 1.5f * float(e.routes), 2, ink);
    }
    Text(c, "Difficulty of each level (the solver's score), in build order", {float(W) / 2, float(H) - 35},
         22, ink, np::TextAlign::Center, true);
    Text(c, "level", {float(W) / 2, 12}, 18, ink, np::TextAlign::Center);
    for (int r = 0; r < 4; ++r) {
        const float x = float(W - right) - 420 + float(r) * 105;
        // The legend repeats the radius formula and shades of the dots above; change them together
        // or the key no longer matches the plot.
        c.FillCircle({x, float(H) - 70}, 3.0f + 1.5f * float(r + 1), routeShades[r]);
        Text(c, std::to_string(r + 1) + (r ? " routes" : " route"), {x + 14, float(H) - 76}, 15, ink,
             np::TextAlign::Left);
    }
    Text(c, "ringed: a mover must wait", {float(left) + 10, float(H) - 76}, 15, ink, np::TextAlign::Left);
    c.WritePng(file);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: numpaths-level-report OUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    np::Log::SetEcho(false);
    app::Game game;
    // Serves only to load the assets; the levels are played in runtimes of their own.
    np::Runtime runtime;
    std::vector<Entry> entries;
    bool allProven = true;
    try {
        // Creates the output folder along with its subfolder, which the later file writes rely on.
        std::filesystem::create_directories(out / "tiles");
        // Must come before anything that reads the asset root or a level, since both depend on the
        // loaded assets.
        game.LoadAssets(runtime, app::Game::DefaultAssetsRoot());
        std::ifstream in(game.assets->Root() + "/build.json");
        // A list that is missing or malformed makes the parse throw, which ends the run with exit
        // code 2.
        const nlohmann::json build = nlohmann::json::parse(in);
        const nlohmann::json& scenes = build.at("scenes");
        // Scene 0 is left out, so the first level has index 1.
        for (size_t i = 1; i < scenes.size(); ++i) {
            const std::string file = scenes[i].at("file").get<std::string>();
            app::LevelSource level = app::LevelSource::FromFile(game.assets->Root() + "/" + file);
            game::solver::PuzzleModel model;
            std::string error;
            if (!app::ReadLevelPuzzle(game, level, model, error)) continue; // not a puzzle level
            Entry e;
            e.index = int(i);
            e.name = scenes[i].value("name", file);
            e.file = file;
            e.routes = model.routes.size();
            e.gates = model.gates.size();
            e.walls = model.walls.size();
            // Reads the scene again by itself; the model read above serves for the counts, the
            // route colours and the number of routes to draw.
            e.result = app::SolveLevel(game, level);
            // One unproven level turns this false for good, but the loop goes on, so that level
            // still gets its tile and its measures. Only the exit code depends on it.
            allProven = allProven && e.result.proven;
            std::fprintf(stderr, "%s: %s, difficulty %.1f\n", e.name.c_str(),
                         game::solver::StatusName(e.result.status), double(e.result.difficulty.score));
            np::CairoCanvas tile(TILE_W, TILE_H);
            // The callback draws while the level still runs, because the solution has to be
            // projected through that level's camera. It borrows `e` and `model` by reference, so
            // `e` may be moved away only after this call.
            app::DrawLevel(game, level, tile, 2, [&](np::Runtime& rt, np::Canvas& canvas) {
                const np::Camera* camera = np::Camera::Main(rt);
                if (!camera) return;
                // Drawings are matched to routes by position, and the loop stops at the shorter
                // list, so a level without drawings simply gets a plain picture.
                for (size_t r = 0; r < e.result.drawings.size() && r < model.routes.size(); ++r) {
                    std::vector<np::Vec2> points;
                    for (const np::Vec2& p : e.result.drawings[r].path) {
                        // The path is flat: its x and y become the world's x and z, at a height of
                        // 0.1. The canvas size turns the result into this tile's pixels.
                        const np::Vec3 s = camera->WorldToScreen({p.x, 0.1f, p.y}, canvas.Size());
                        points.push_back({s.x, s.y});
                    }
                    np::Color color = RouteColor(model.routes[r].color);
                    // Slightly see-through, so the board under the line can still be made out.
                    color.a = 0.8f;
                    canvas.StrokePolyline(points, 3, color);
                }
            }, int(i));
            // The sheet and the page build this same name from the entry's index, so all three
            // must agree.
            tile.WritePng((out / "tiles" / ("level" + std::to_string(i) + ".png")).string());
            entries.push_back(std::move(e));
        }
    } catch (const std::exception& ex) {
        // One exception ends the whole report: tiles already drawn stay on disk, but the sheet,
        // plot, page and JSON are not written.
        std::fprintf(stderr, "numpaths-level-report: %s\n", ex.what());
        return 2;
    }

    // The sheet.
    const int rows = int((entries.size() + SHEET_COLUMNS - 1) / SHEET_COLUMNS);
    // The row count is rounded up: 23 levels give (23 + 9) / 10 = 3 rows, a sheet of 2160 by 1254.
    np::CairoCanvas sheet(SHEET_COLUMNS * TILE_W, rows * (TILE_H + LABEL_H));
    sheet.Clear({1, 1, 1, 1});
    for (size_t k = 0; k < entries.size(); ++k) {
        const Entry& e = entries[k];
        // Cells follow the position in `entries`, not the build index, so skipped scenes leave no
        // holes.
        const float x = float(int(k) % SHEET_COLUMNS * TILE_W);
        // With y pointing up, the first row needs the largest y: of 3 rows, level k = 0 sits at 2
        // * 418 = 836 and k = 22 at 0.
        const float y = float((rows - 1 - int(k) / SHEET_COLUMNS) * (TILE_H + LABEL_H));
        const np::Image picture =
            np::CairoCanvas::LoadPng((out / "tiles" / ("level" + std::to_string(e.index) + ".png")).string());
        // Raised by the label's height, which leaves the strip below the picture for the text.
        sheet.DrawImage(picture, {x, y + LABEL_H, float(TILE_W), float(TILE_H)});
        Text(sheet,
             std::to_string(e.index) + "   " + Fixed(e.result.difficulty.score) +
                 (e.result.proven ? "" : "   NOT PROVEN"),
             {x + float(TILE_W) / 2, y + 9}, 18, {0.2f, 0.22f, 0.28f, 1}, np::TextAlign::Center, true);
    }
    sheet.WritePng((out / "sheet.png").string());
    Plot(entries, (out / "difficulty.png").string());

    // The page and the measures.
    nlohmann::json levels = nlohmann::json::array();
    // Image paths are relative, so the folder can be moved as a whole. Only numbers and fixed
    // words are added below; a scene's name would need escaping first.
    std::string html =
        "<!doctype html><meta charset=\"utf-8\"><title>numpaths levels</title>\n"
        "<style>body{font-family:sans-serif;margin:20px}figure{display:inline-block;margin:6px;"
        "width:216px;vertical-align:top}figcaption{font-size:12px}</style>\n"
        "<h1>numpaths levels</h1><p><img src=\"difficulty.png\" width=\"1000\"></p>\n";
    for (const Entry& e : entries) {
        const game::solver::Difficulty& d = e.result.difficulty;
        nlohmann::json routes = nlohmann::json::array();
        std::string measures;
        for (const game::solver::RouteMeasures& m : d.routes) {
            // The JSON library turns a braced list of pairs that each begin with a string into an
            // object, so this appends one object per route.
            routes.push_back({{"orders", m.orders},
                              {"ordersTried", m.ordersTried},
                              {"winningOrders", m.winningOrders},
                              {"orderMatters", m.orderMatters},
                              {"gatesPassed", m.gatesPassed}});
            measures += "<br>" + std::to_string(m.gatesPassed) + " gates; " +
                        std::to_string(m.winningOrders) + " of " + std::to_string(m.orders) + " orders win" +
                        (m.orderMatters ? "; order matters" : "");
        }
        // The score goes in unrounded here, while the page and the sheet show one decimal.
        levels.push_back({{"index", e.index},
                          {"name", e.name},
                          {"file", e.file},
                          {"status", game::solver::StatusName(e.result.status)},
                          {"proven", e.result.proven},
                          {"score", d.score},
                          {"routes", e.routes},
                          {"gates", e.gates},
                          {"walls", e.walls},
                          {"decoys", d.decoys},
                          {"mustCross", d.mustCross},
                          {"mustWait", d.mustWait},
                          {"nodes", d.nodes},
                          {"routeMeasures", routes}});
        html += "<figure><img src=\"tiles/level" + std::to_string(e.index) +
                ".png\" width=\"216\"><figcaption><b>" + std::to_string(e.index) + "</b> difficulty " +
                Fixed(d.score) + (e.result.proven ? "" : " NOT PROVEN") +
                (d.mustCross ? "; paths cross" : "") + (d.mustWait ? "; a mover waits" : "") + measures +
                "</figcaption></figure>\n";
    }
    std::ofstream(out / "levels.json") << levels.dump(1) << "\n";
    std::ofstream(out / "index.html") << html;
    std::fprintf(stderr, "numpaths-level-report: %zu levels in %s\n", entries.size(), out.string().c_str());
    return allProven ? 0 : 1;
}
