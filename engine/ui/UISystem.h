#pragma once
// The UI's part in the frame: layout, drawing, the hit test and button clicks for every UI element of
// the loaded scenes (the active scene's, then those kept across loads).
//
// Layout. A root element is laid out inside the screen's safe area (the screen less the insets the
// Input reports), a child inside its parent's rect; an object without a ScreenRect takes its parent's
// rect. Anchors are fractions of that rect, so an element pinned to a corner or an edge follows it on
// any screen. Reference pixels become screen pixels at the smaller of the two factors short side/1080
// and long side/1920 of the safe area, so a layout made for 1080 x 1920 keeps its proportions on any
// upright screen (wider ones gain room at the sides, taller ones at the top and bottom; stretched
// anchors use that room), and a screen turned on its side draws the UI at the size it had upright,
// the room gained lying along its length.
//
// Wide screens. On a screen whose safe area is wider than tall, an element whose ScreenRect has a wide
// placement is placed by that instead, so a layout can move what an upright board leaves no room for.
//
// Scale. An element's transform scale (x and y) grows or shrinks it about its pivot, and everything
// beneath it with it, text included: a pulse or a pop shows on the screen and moves the hit area with
// it. A button held down is drawn a little smaller (Button::pressedScale) without moving its hit area.
//
// Cover. Each element also covers a rect: its own, except for one stretched over its whole parent with
// no margin (ScreenRect::CoversParent), which covers what its parent covers, and the screen covers all
// of itself. So a full-screen panel's backdrop reaches every edge, under a notch and a home bar too,
// while the panel's buttons and labels stay in the safe area. Fills (images) draw over the cover;
// text draws in the laid-out rect; hits land on the cover.
//
// Hit test. A point is over the UI when it lies in the rect of an active and enabled graphic or button
// whose takesHits is set, outside any fading group whose takesHits is cleared. The topmost one (drawn
// last) is the one hit; a press goes to the first button found from it upwards through its parents.
// Installed on the Input as its UI hit test, so anything asking Input::IsOverUI asks this.
//
// Clicks are worked out in the pointer-events step of the frame (after input is read and the physics
// steps, before the frame hooks), so a click's handlers run before every OnFrame of that frame. Each
// finger presses on its own; the pointer's primary button presses too, except on touch platforms and
// while fingers are down (platforms that copy touches to the mouse would otherwise click twice).
//
//   UISystem(runtime)                  add with Runtime::AddSystem, after the Input
//   Draw(canvas)                       draw every active element, in hierarchy order
//   SetCanvas(canvas)                  the canvas that the render step draws into (none: no drawing)
//   SetSpriteDrawer(drawer)            how images with a sprite name are drawn
//   IsOverUI(point)                    the hit test for a screen point
//   IsFingerOverUI(fingerId)           the hit test for a finger that is down
//   ButtonAt(point)                    the button that a press at this point goes to
//   IsPressed(button)                  a press that began on it is still held
//   AddClickListener(listener)         told of every button a press clicks, just before its bound
//   RemoveClickListener(id)            operations run (the game's button sound)
//   LayoutOf(object, screen, insets)   an object's rect in screen pixels (where it is laid out)
//   CoverOf(object, screen, insets)    the rect it covers
//   SafeRect(screen, insets)           the screen less the insets
//   LayoutScale(size)                  screen pixels per reference pixel for a safe area of that size
//   AddUI(runtime)                     the input and the UI as every run has them (see below)
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Canvas.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIGraphic.h"

#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace np {

// What the layout gives an element: the rect its children are laid out in, and the rect it covers.
struct UIArea {
    Rect content;
    Rect cover;
    float scale = 1;   // screen pixels per reference pixel inside it
    bool wide = false; // the screen's safe area is wider than tall (ScreenRect::wide applies)
    // The part of `scale` that objects' own scales (a pop-in, a pulse, a pressed button) add to the
    // layout's: text inside is drawn at the layout's size, magnified by it.
    float magnified = 1;
};

class UISystem : public FrameSystem {
  public:
    static constexpr float REFERENCE_WIDTH = 1080;
    static constexpr float REFERENCE_HEIGHT = 1920;

    // The hit test stays installed on the Input for the rest of the runtime's life: both go together.
    explicit UISystem(Runtime& runtime);

    void Draw(Canvas& canvas) const;
    void SetCanvas(Canvas* canvas) { canvas_ = canvas; }
    void SetSpriteDrawer(SpriteDrawer drawer) { sprites_ = std::move(drawer); }

    bool IsOverUI(Vec2 point) const;
    bool IsFingerOverUI(int fingerId) const;
    Button* ButtonAt(Vec2 point) const;
    bool IsPressed(const Button& button) const;

    using ClickListener = std::function<void(Button&)>;
    int AddClickListener(ClickListener listener);
    void RemoveClickListener(int id);

    static Rect LayoutOf(const SceneObject& object, Vec2 screenSize, const SafeAreaInsets& insets = {});
    static Rect CoverOf(const SceneObject& object, Vec2 screenSize, const SafeAreaInsets& insets = {});
    // Insets that are negative or not numbers count as 0; insets wider than the screen leave an empty
    // rect at the far edge rather than a negative one.
    static Rect SafeRect(Vec2 screenSize, const SafeAreaInsets& insets);
    static float LayoutScale(Vec2 safeSize);

    void PointerEvents() override;
    void Render() override;

  private:
    Input* GetInput() const;
    void InstallHitTest();
    Vec2 ScreenSize() const;
    SafeAreaInsets Insets() const;
    static UIArea ScreenArea(Vec2 screenSize, const SafeAreaInsets& insets);
    static UIArea Place(const SceneObject& object, const UIArea& parent);
    static UIArea AreaOf(const SceneObject& object, Vec2 screenSize, const SafeAreaInsets& insets);
    std::vector<SceneObject*> Roots() const;
    void DrawTree(Canvas& canvas, const SceneObject& object, const UIArea& parent) const;
    void HitTree(const SceneObject& object, const UIArea& parent, Vec2 point, const SceneObject*& hit) const;
    const SceneObject* TopmostAt(Vec2 point) const;
    void Release(const Handle<Button>& pressed, Vec2 point);

    Runtime* runtime_;
    Canvas* canvas_ = nullptr;
    SpriteDrawer sprites_;
    Input* hitTestInstalledOn_ = nullptr;
    Handle<Button> pointerPress_;
    bool pointerDown_ = false;
    std::unordered_map<int, Handle<Button>> fingerPresses_; // by finger id
    std::vector<std::pair<int, ClickListener>> clickListeners_;
    int nextClickListener_ = 1;
};

// Adds the input and a UI system to a runtime, as every run of the game has them: images draw their
// sprites from the shared sprite library (Sprites.h), and the UI draws over the world as the render
// pass's first overlay.
UISystem& AddUI(Runtime& runtime);

} // namespace np
