// The shipped levels standing still, painted as the window paints them: once the start-up fades are
// over, a frame draws again only what moves (the movers' idle pulse, a tutorial hand), never the
// whole screen, and the pictures kept of what stays put are not drawn again at all.
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/FramePainter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/cairo/CairoCanvas.h"
#include "game/puzzle/DevGameManager.h"
#include "game/puzzle/TutorialDrawer.h"
#include "game/services/Services.h"
#include "tests/e2e/Launch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

TEST(IdleDrawing, AStandingLevelRedrawsOnlyWhatMoves) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("numpaths-idle-" + std::to_string(getpid()));
    e2e::ResetProcessState();
    game::Services::SetDataFolder(folder);
    np::MemoryStore store;
    {
        e2e::Launch launch(store);
        np::Runtime& rt = launch.rt;
        const np::Vec2 screen{540, 960};
        auto draw = [&rt](np::Canvas& c) { np::RenderSystem::Of(rt).DrawFrame(c); };
        int levels = 0;
        for (int index = 1; index < rt.SceneCount(); ++index) {
            rt.LoadScene(index);
            rt.Step(1 / 60.f);
            if (!rt.FindComponent<game::DevGameManager>()) continue; // the puzzle levels
            ++levels;
            np::CairoCanvas canvas(int(screen.x), int(screen.y));
            np::FramePainter painter;
            for (int f = 0; f < 90; ++f) { // past the start-up fades
                rt.Step(1 / 60.f);
                painter.Paint(canvas, draw);
            }
            const double whole = double(screen.x) * double(screen.y);
            double drawn = 0, most = 0;
            const int frames = 120;
            for (int f = 0; f < frames; ++f) {
                rt.Step(1 / 60.f);
                double area = 0;
                for (const np::PixelRect& r : painter.Paint(canvas, draw)) area += double(r.Area());
                drawn += area;
                most = std::max(most, area / whole);
            }
            const std::string level = rt.ActiveScene().Name();
            EXPECT_LT(drawn / frames / whole, 0.03) << level << ": share of the screen drawn a frame";
            // Without a tutorial drawing its demonstration line, only the pulsing movers change.
            if (!rt.FindComponent<game::TutorialDrawer>()) {
                EXPECT_LT(most, 0.03) << level << ": the most drawn in one frame";
            }
        }
        EXPECT_GE(levels, 10);
    }
    np::PreferenceStore::SetActive(nullptr);
    e2e::ResetProcessState();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
