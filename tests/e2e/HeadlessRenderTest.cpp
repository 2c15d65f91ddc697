#include "app/Game.h"
#include "engine/core/Log.h"
#include "engine/platform/headless/Headless.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/cairo/CairoCanvas.h"
#include "game/flow/EventManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace np;

// A fixture level drawn by a script, through the headless runner: the picture has the view's size,
// and the route's colour lies where the path was drawn; the state file has what tools read.
TEST(HeadlessRender, TheDrawnPathShowsInTheScreenshotAndTheStateIsWritten) {
    namespace fs = std::filesystem;
    game::EventManager::Clear();
    fs::path dir = fs::temp_directory_path() / "numpaths-headless-render";
    fs::create_directories(dir);
    {
        app::Game game;
        MemoryStore store;
        PreferenceStore::SetActive(&store);
        Runtime rt;
        app::Game::AddSystems(rt);
        AssetLibrary lib(game.registry, "tests/fixtures/puzzle");
        rt.SetBuildList({lib.SceneFromFile("scenes/one_route.json")});
        rt.LoadScene(0);

        // Down on the start pad, up the board in small steps, up on the end pad.
        std::string events = R"({"frame": 3, "pointer": "down", "world": [0, -6]})";
        int frame = 4;
        for (float z = -5.5f; z <= 6.0f; z += 0.5f, ++frame)
            events += R"(, {"frame": )" + std::to_string(frame) + R"(, "pointer": "move", "world": [0, )" +
                      std::to_string(z) + "]}";
        events += R"(, {"frame": )" + std::to_string(frame) + R"(, "pointer": "up", "world": [0, 6]})";
        HeadlessSettings hs;
        hs.frames = frame + 2; // the movers have only just left their pads
        hs.size = {540, 960};
        hs.screenshot = (dir / "level.png").string();
        hs.state = (dir / "level.json").string();
        hs.script = InputScript::Parse(R"({"screen": [540, 960], "events": [)" + events + "]}", "draw.json");
        auto project = [&rt](Vec3 w) -> std::optional<Vec2> {
            Camera* c = Camera::Main(rt);
            if (!c) return std::nullopt;
            return Vec2(c->WorldToScreen(w));
        };
        Input& input = *rt.GetSystem<Input>();
        ASSERT_TRUE(RunHeadless(
            rt, input, hs, project, [&](Canvas& c) { RenderSystem::Of(rt).DrawFrame(c); },
            game.StateSources()));

        Image shot = CairoCanvas::LoadPng(hs.screenshot);
        ASSERT_EQ(shot.width, 540);
        ASSERT_EQ(shot.height, 960);
        // Sample the path between the pads, away from the coins and the gate.
        int yellow = 0, samples = 0;
        for (float z : {-1.5f, -1.0f, 1.0f, 1.5f, 4.0f, 4.5f}) {
            Vec3 s = Camera::Main(rt)->WorldToScreen({0, 0.1f, z});
            int x = int(s.x), y = shot.height - 1 - int(s.y); // rows run from the top
            const uint8_t* p = &shot.rgba[(size_t(y) * size_t(shot.width) + size_t(x)) * 4];
            ++samples;
            yellow += p[0] > 200 && p[1] > 170 && p[2] < 120; // the yellow route's colour
        }
        EXPECT_GE(yellow, samples - 1) << "the path is drawn in the route's colour where it lies";

        std::ifstream f(hs.state);
        nlohmann::json state = nlohmann::json::parse(f);
        for (const char* key : {"frame", "scene", "objects", "prefs", "analytics", "log"})
            EXPECT_TRUE(state.contains(key)) << key;
        EXPECT_EQ(state["scene"]["name"], "one_route");
        bool sawLine = false;
        for (const auto& o : state["objects"])
            if (o["components"].contains("Line")) sawLine = true;
        EXPECT_TRUE(sawLine) << "components are dumped by their registered type names";
        PreferenceStore::SetActive(nullptr);
    }
    game::EventManager::Clear();
    fs::remove_all(dir);
}
