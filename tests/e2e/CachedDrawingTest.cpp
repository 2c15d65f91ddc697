// Every level of the build list drawn as the window draws it (the frame painter redrawing only what
// changed, the canvas copying the pictures it keeps) against the same frame drawn whole with nothing
// kept, pixel by pixel: at its start, while its solution plays and at its win. The painter paints a few
// frames before each shot, so both what it redraws and what it leaves come into the picture.
//
// NUMPATHS_DRAWING_SHOTS=FOLDER writes every pair there (<level>-<moment>-cached.png and -direct.png)
// to look at; a pair that differs is written to the temporary folder whatever it says.
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/headless/InputScript.h"
#include "engine/render/FramePainter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/cairo/CairoCanvas.h"
#include "game/puzzle/DevGameManager.h"
#include "game/services/Services.h"
#include "tests/e2e/Launch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace {

constexpr float FRAME = 1 / 60.f;
constexpr int PAINTED_BEFORE_SHOT = 6; // frames painted through the painter up to each shot
constexpr int MOST_STEPS = 16;         // of 255, on any channel of any pixel

struct Difference {
    int pixels = 0; // that differ at all
    int most = 0;   // the largest difference on any channel, in steps of 1/255
};

Difference Compare(np::CairoCanvas& a, np::CairoCanvas& b) {
    Difference d;
    const unsigned char* pa = a.Pixels();
    const unsigned char* pb = b.Pixels();
    for (int y = 0; y < a.Height(); ++y) {
        const unsigned char* ra = pa + size_t(y) * size_t(a.Stride());
        const unsigned char* rb = pb + size_t(y) * size_t(b.Stride());
        for (int x = 0; x < a.Width(); ++x) {
            int here = 0;
            for (int c = 0; c < 4; ++c) here = std::max(here, std::abs(int(ra[4 * x + c]) - int(rb[4 * x + c])));
            d.pixels += here > 0;
            d.most = std::max(d.most, here);
        }
    }
    return d;
}

} // namespace

TEST(CachedDrawing, EveryLevelLooksTheSameAsDrawnWholeWithNothingKept) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("numpaths-cached-" + std::to_string(getpid()));
    const char* shots = std::getenv("NUMPATHS_DRAWING_SHOTS");
    e2e::ResetProcessState();
    game::Services::SetDataFolder(folder);
    np::MemoryStore store;
    {
        e2e::Launch launch(store);
        np::Runtime& rt = launch.rt;
        const np::Vec2 screen{540, 960};
        np::Input& input = *rt.GetSystem<np::Input>();
        auto draw = [&rt](np::Canvas& c) { np::RenderSystem::Of(rt).DrawFrame(c); };
        const np::WorldToScreen project = launch.Projection();
        int compared = 0;
        for (int index = 1; index < rt.SceneCount(); ++index) {
            const std::string name = std::filesystem::path(rt.BuildEntry(index)->file).stem().string();
            const std::string solution = "assets/solutions/" + name + ".json";
            std::optional<np::InputScript> script;
            if (std::filesystem::exists(solution)) script = np::InputScript::Load(solution);
            const int last = script && !script->events.empty() ? script->events.back().frame : 0;
            // The start, half way through the solution, and its win with the panel faded in.
            std::vector<std::pair<const char*, int>> moments{{"start", 40}};
            if (script) {
                moments.push_back({"playing", std::max(last / 2, 40 + PAINTED_BEFORE_SHOT + 1)});
                moments.push_back({"win", last + 240});
            }

            game::DevGameManager::GAME_END = false;
            rt.LoadScene(index);
            if (script) input.SetFeeder(np::ScriptPlayer(*script, project));
            np::CairoCanvas cached(int(screen.x), int(screen.y)), direct(int(screen.x), int(screen.y));
            direct.KeepPictures(false);
            np::FramePainter painter;
            int frame = 0;
            for (const auto& [moment, at] : moments) {
                for (; frame < at; ++frame) {
                    rt.Step(FRAME);
                    if (frame >= at - PAINTED_BEFORE_SHOT) painter.Paint(cached, draw);
                }
                draw(direct);
                const Difference d = Compare(cached, direct);
                ++compared;
                const std::string shot = name + "-" + moment;
                auto write = [&](const std::filesystem::path& to) {
                    std::filesystem::create_directories(to);
                    cached.WritePng((to / (shot + "-cached.png")).string());
                    direct.WritePng((to / (shot + "-direct.png")).string());
                };
                if (shots) write(shots);
                // A picture is made at the place within a pixel where it is copied, so what is left is
                // the antialiased rim of a path or a stroke, off by a few steps of a channel; a shape
                // missing, torn or a pixel off differs by far more.
                if (d.most > MOST_STEPS) write(folder / "differ");
                EXPECT_LE(d.most, MOST_STEPS) << shot << ": " << d.pixels << " pixels differ, by up to " << d.most
                                     << "/255 (the pair is in " << (folder / "differ").string() << ")";
            }
            input.SetFeeder({});
        }
        EXPECT_GE(compared, 100);
    }
    np::PreferenceStore::SetActive(nullptr);
    e2e::ResetProcessState();
    if (!::testing::Test::HasFailure()) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
}
