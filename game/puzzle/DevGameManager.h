#pragma once
// DevGameManager coordinates one puzzle level: it counts the routes, counts the routes that succeed
// in the current run and declares the win when all of them have, holds the per-colour art of the
// routes and the gate sprites, and spawns the crash and coin-pickup effects. A run lasts from one
// reset (a draw start or a draw end) to the next; the coin-pickup effects of a run are its own and go
// at the next reset.
#include "engine/assets/References.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "game/puzzle/PuzzleTypes.h"

#include <vector>

namespace np {
class ComponentRegistry;
}

namespace game {

class DevGameManager : public np::Component {
  public:
    // The coordinator of the level being played. A handle, so that it reads empty once that
    // coordinator is gone instead of pointing at freed memory.
    static inline np::Handle<DevGameManager> ins;
    // True from the win until the next level's coordinator reaches its first frame.
    static inline bool GAME_END = false;

    int32_t drawCount = 2;
    int32_t trueDrawCounter = 0;
    std::vector<np::SpriteRef> startSprites;
    std::vector<np::SpriteRef> moverSprites;
    std::vector<np::SpriteRef> endSprite;
    std::vector<np::SpriteRef> endComplateSprite;
    std::vector<np::Color> lineRendererColor;
    np::TemplateRef vfx_collisionParticle;
    np::TemplateRef vfx_coinCollectParticle;
    std::vector<np::SpriteRef> gateSprite;
    std::vector<np::Handle<np::SceneObject>> tempParticle;

    // A colour without an entry gets an empty sprite and white: the levels never ask for one, and a
    // half-filled table must not read past its end.
    np::SpriteRef GetStartSprite(LineColor lineColor) const;
    np::SpriteRef GetMoverSprite(LineColor lineColor) const;
    np::SpriteRef GetEndSprite(LineColor lineColor) const;
    np::SpriteRef GetEndComplateSprite(LineColor lineColor) const;
    np::Color GetLineRendererColor(LineColor lineColor) const;
    np::SpriteRef GetGateSprite(Transactions transaction) const;

    void CollisionPlayParticle(const np::Vec3& pos);
    void CollectCoinParticle(const np::Vec3& pos);
    void StartDrawActionFunc();
    void SuccessDrawActionFunc();

    static constexpr int TARGET_FRAME_RATE = 60;
    static constexpr float CRASH_EFFECT_LIFETIME = 2.0f;
    static constexpr float COIN_EFFECT_HEIGHT = 1.0f;

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnFirstFrame() override;
    void OnDisabled() override;
    void OnDestroyed() override;
};

} // namespace game
