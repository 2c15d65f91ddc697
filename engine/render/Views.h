#pragma once
// The world-space renderers that the game's scenes use.
//
//   BackdropView    the whole screen behind the world: a gradient with a few soft glows
//   SpriteView      a sprite lying on the object's x-z plane (the board), or turned to face the camera
//   PolylineView    an ordered list of points drawn as one thick round-capped line (under the rest)
//   TextView        a text label at the object's position, facing the camera (over the rest)
//   BoxView         a box drawn flat-shaded (walls, blocks)
//   ParticleBurst   a short burst of fading dots (crash, pick-up, success)
//
// Sizes and widths are world units; the camera turns them into pixels where the object stands.
#include "engine/assets/References.h"
#include "engine/render/Renderer.h"

#include <string>
#include <vector>

namespace np {

// Drawn in screen space, behind every other renderer (its sorting order), wherever the camera looks.
class BackdropView : public Renderer {
  public:
    BackdropView() { sortingOrder = -100; }

    Color top{0.43f, 0.56f, 0.98f, 1};
    Color bottom{0.62f, 0.47f, 0.93f, 1};
    Color glow{1, 1, 1, 0.08f}; // soft round lights at fixed places, for depth
    void Draw(RenderContext& context) override;
};

enum class SpriteFacing : int32_t { Board = 0, Camera = 1 };

class SpriteView : public Renderer {
  public:
    SpriteRef sprite; // a sprite of assets/sprites.json
    Vec2 size{1, 1};  // world units, scaled by the object's scale
    SpriteFacing facing = SpriteFacing::Board;
    void Draw(RenderContext& context) override;
};

class PolylineView : public Renderer {
  public:
    // Paths lie on the board, under the pads, gates and tokens that stand on it.
    PolylineView() { sortingOrder = -1; }

    float width = 0.3f;
    bool useWorldSpace = true; // points are world positions; otherwise the object's local ones

    int PositionCount() const { return int(points_.size()); }
    // Grows with copies of the last point (or the origin), shrinks from the end.
    void SetPositionCount(int count);
    // Outside the list: ignored (reads give the origin).
    void SetPosition(int index, const Vec3& point);
    Vec3 GetPosition(int index) const;
    const std::vector<Vec3>& Points() const { return points_; }
    // A point drawn after the last one without being one of them (whatever reads the points never sees
    // it): a path that stops just short of its pad can still be drawn reaching into it. Any change of
    // the point count clears it.
    void SetDrawnEnd(const Vec3& point);
    bool HasDrawnEnd() const { return hasDrawnEnd_; }

    float SortDepth(const RenderContext& context) const override;
    void Draw(RenderContext& context) override;

  private:
    std::vector<Vec3> points_;
    Vec3 drawnEnd_{0};
    bool hasDrawnEnd_ = false;
};

enum class TextAnchor : int32_t { Center = 0, Left = 1, Right = 2 };

class TextView : public Renderer {
  public:
    // Labels read over whatever stands where they are.
    TextView() { sortingOrder = 10; }

    std::string text;
    float fontSize = 0.6f; // world units from baseline to cap top, roughly
    bool bold = true;
    TextAnchor anchor = TextAnchor::Center;
    // A soft dark edge keeps a number readable on any colour, the board's included.
    Color outline{0, 0, 0, 0.35f};
    // Shows the keyboard's stand-ins for arithmetic as the real signs: an x or a hyphen before a digit
    // is drawn as a multiplication or a minus sign ("x2" as "\u00d72", "-3" as "\u22123"). The text
    // itself is left as it is.
    bool mathSigns = false;
    // World units the text may take across; a longer one is drawn smaller to fit (0: no limit).
    float maxWidth = 0;

    // What is drawn for the text (see mathSigns).
    std::string ShownText() const;
    void Draw(RenderContext& context) override;
};

class BoxView : public Renderer {
  public:
    Vec3 center{0};
    Vec3 size{1, 1, 1};
    void Draw(RenderContext& context) override;
};

class ParticleBurst : public Renderer {
  public:
    int count = 14;
    float speed = 3; // world units per second at the start
    float lifetime = 0.6f;
    float particleSize = 0.18f;
    bool playOnEnable = true;

    void Play();
    bool IsPlaying() const { return !particles_.empty(); }
    void Draw(RenderContext& context) override;

  protected:
    void OnEnabled() override;
    void OnFrame() override;

  private:
    struct Particle {
        Vec3 position, velocity;
        float age;
    };
    std::vector<Particle> particles_;
};

} // namespace np
