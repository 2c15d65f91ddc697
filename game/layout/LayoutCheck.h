#pragma once
// The layout check: a level is played in a runtime of its own at one screen shape, each of its screens
// (start, tutorial, in-game, shop, pause, win, fail) is drawn through the recording canvas, and the
// drawing is searched for what a player would see wrong:
//
//   TextOffScreen        a text runs outside the screen (its safe area, where the shape has insets)
//   TextOutsideCard      a text runs outside the card it sits on: the nearest image under it in the UI,
//                        or, on the board, the sprite of the object that carries it (a gate's label)
//   TextAcrossBoard      a text without a card of its own lies across the edge of the board
//   TextsOverlap         two texts overlap
//   TextCoversPiece      a text covers a pad or a gate (a route's own numbers and a gate's own label
//                        excepted)
//   PieceAcrossBoard     a pad or a gate runs over the edge of the board, or touches it
//   ButtonTooSmall       a button is smaller than a finger: 9 mm at the screen's density
//   CardCovers           a card of the UI (an image at least a third opaque) lies over part of a text,
//                        a pad or a gate drawn before it
//
// What a panel hides (anything wholly under a later image at least a third opaque that takes 40% of the
// screen or more: a dim, a backdrop) is not looked at.
// Each fault names the level, the screen shape, the screen and the two things.
//
// The widest numbers a player can reach are shown: the record's level counter at 998 ("Lvl 999") and
// 99999 coins. The level runs on a memory store of its own and with analytics kept in memory, so the
// player's progress and data folder are never touched; the process's other state is put back after
// the check, but the event hub is the process's own, so no other level may run meanwhile.
//
//   LayoutShapes()                                   the five screen shapes every level is held to
//   CheckLayout(registry, assetsRoot, level, shape)  the faults of one level at one shape
//   CheckBuildList(registry, assetsRoot, shapes)     every level of the build list at every shape
//   CheckScreen(runtime, level, shape, screen)       what a runtime shows now (a screen a test brought
//                                                    up, such as a bar of the editor), at its shape
#include "engine/assets/Registry.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"

#include <string>
#include <vector>

namespace np {
class Runtime;
}

namespace game {

struct LayoutShape {
    std::string name; // "540x960"
    np::Vec2 size;    // pixels
    float pixelsPerMillimetre = 6.3f;
    np::SafeAreaInsets insets = {}; // what a notch, rounded corners and a home bar take
};

// A portrait phone at 1.5 and at 3 device pixels to a CSS pixel, a tall phone with a notch and a home
// bar and the same turned on its side (CSS pixels), a tablet (CSS pixels). A phone's CSS pixel is about
// 1/160 inch, a tablet's 1/132.
const std::vector<LayoutShape>& LayoutShapes();

// A scene file's text, and the names it goes by in the faults (`name`) and in load errors (`file`).
struct LayoutLevel {
    std::string name;
    std::string file;
    std::string text;
};

enum class LayoutFaultKind {
    TextOffScreen,
    TextOutsideCard,
    TextAcrossBoard,
    TextsOverlap,
    TextCoversPiece,
    PieceAcrossBoard,
    ButtonTooSmall,
    CardCovers,
};
const char* LayoutFaultKindName(LayoutFaultKind kind);

struct LayoutFault {
    LayoutFaultKind kind = LayoutFaultKind::TextOffScreen;
    std::string level, shape, screen;
    std::string first, second; // the two things: `text "Next level" (Win panel/Card/...)`, `the screen`
    std::string detail;        // what was measured, in pixels

    // "level 2, 390x844, start: text ... overlaps text ... (detail)"
    std::string Message() const;
};

constexpr float FINGER_MILLIMETRES = 9;

// Throws np::AssetError when the scene (or a template or data asset it names) cannot be built.
std::vector<LayoutFault> CheckLayout(const np::ComponentRegistry& registry, const std::string& assetsRoot,
                                     const LayoutLevel& level, const LayoutShape& shape);

// Every scene of the build list after the start-up scene, named by its build-list name.
std::vector<LayoutFault> CheckBuildList(const np::ComponentRegistry& registry, const std::string& assetsRoot,
                                        const std::vector<LayoutShape>& shapes);

// The runtime's input must already have the shape's size and insets; the runtime is drawn once and
// left as it was.
std::vector<LayoutFault> CheckScreen(np::Runtime& runtime, const std::string& level, const LayoutShape& shape,
                                     const std::string& screen);

} // namespace game
