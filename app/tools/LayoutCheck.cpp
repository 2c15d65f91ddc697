// numpaths-layout: the layout check (game/layout/LayoutCheck.h) from the command line.
//
//   numpaths-layout                     every level of the build list, at every screen shape
//   numpaths-layout SCENE.json ...      these scene files (templates and data come from the assets folder)
//   --shape NAME                        only this shape (540x960, 390x844, 844x390, 768x1024, 1080x1920)
//
// Prints one line per fault and exits 1 when there is any, 0 when there is none, 2 on bad input.
#include "game/layout/LayoutCheck.h"
#include "app/Game.h"
#include "engine/assets/AssetLibrary.h"
#include "engine/core/Log.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: numpaths-layout [--shape NAME] [SCENE.json ...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<game::LayoutShape> shapes;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--shape") {
            if (++i >= argc) return Usage();
            bool known = false;
            for (const game::LayoutShape& s : game::LayoutShapes())
                if (s.name == argv[i]) {
                    shapes.push_back(s);
                    known = true;
                }
            if (!known) {
                std::fprintf(stderr, "numpaths-layout: --shape: \"%s\" is none of the checked shapes\n",
                             argv[i]);
                return 2;
            }
        } else if (a == "--help" || a == "-h" || a.rfind("--", 0) == 0) {
            return Usage();
        } else {
            files.push_back(a);
        }
    }
    if (shapes.empty()) shapes = game::LayoutShapes();

    np::Log::SetEcho(false);
    app::Game game;
    np::Runtime runtime; // the sprite list loads through a runtime's build list; the levels get their own
    std::vector<game::LayoutFault> faults;
    try {
        game.LoadAssets(runtime, app::Game::DefaultAssetsRoot());
        if (files.empty()) {
            faults = game::CheckBuildList(game.registry, app::Game::DefaultAssetsRoot(), shapes);
        } else {
            for (const std::string& file : files) {
                std::ifstream in(file, std::ios::binary);
                if (!in) {
                    std::fprintf(stderr, "numpaths-layout: %s: cannot be read\n", file.c_str());
                    return 2;
                }
                std::stringstream text;
                text << in.rdbuf();
                const game::LayoutLevel level{file, file, text.str()};
                for (const game::LayoutShape& shape : shapes) {
                    std::vector<game::LayoutFault> found =
                        game::CheckLayout(game.registry, app::Game::DefaultAssetsRoot(), level, shape);
                    faults.insert(faults.end(), found.begin(), found.end());
                }
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "numpaths-layout: %s\n", e.what());
        return 2;
    }
    for (const game::LayoutFault& f : faults) std::printf("%s\n", f.Message().c_str());
    std::printf("%zu layout fault%s\n", faults.size(), faults.size() == 1 ? "" : "s");
    return faults.empty() ? 0 : 1;
}
