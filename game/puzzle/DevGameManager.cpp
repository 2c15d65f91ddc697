/*
 * Counts route successes against the number of routes and raises SetWin when the two meet.
 * Successes arrive through SuccessDrawAction; a draw start and a draw end both lead to the same
 * reset, which finishes open glides, zeroes the counter and removes the run's coin effects. The
 * static handle ins is how gates and draw managers reach the art tables, so it is set at creation,
 * ahead of their first-frame lookups. GAME_END is shared with DrawManager, which refuses new
 * drawing while it is true.
 */
#include "game/puzzle/DevGameManager.h"

#include "engine/assets/Registry.h"
#include "engine/core/Runtime.h"
#include "game/flow/EventManager.h"
#include "game/puzzle/DrawManager.h"
#include "game/puzzle/Mover.h"
#include "game/puzzle/Spawn.h"

namespace game {

namespace {
// Returns a copy of the entry, or the fallback when the index is outside the table. The negative
// test comes first because -1 cast to size_t would become a huge number.
template <class T>
T Entry(const std::vector<T>& table, int32_t index, T fallback = T{}) {
    if (index < 0 || size_t(index) >= table.size()) return fallback;
    return table[size_t(index)];
}
} // namespace

void DevGameManager::OnCreated() {
    np::Runtime& rt = Object().GetRuntime();
    rt.time.targetFrameRate = TARGET_FRAME_RATE;
    ins = this;
    int32_t count = 0;
    for (DrawManager* d : rt.FindComponents<DrawManager>())
        if (d->Enabled()) ++count;
    // The count found in the level replaces the default of 2 and any value from designer data.
    // Disabled draw managers are left out, as a win would otherwise wait for routes that cannot be
    // drawn.
    drawCount = count;
}

void DevGameManager::OnEnabled() {
    EventManager::StarDrawAction.Attach<&DevGameManager::StartDrawActionFunc>(this);
    EventManager::SuccessDrawAction.Attach<&DevGameManager::SuccessDrawActionFunc>(this);
    EventManager::EndDrawAction.Attach<&DevGameManager::StartDrawActionFunc>(this);
}

void DevGameManager::OnDisabled() {
    EventManager::StarDrawAction.Detach<&DevGameManager::StartDrawActionFunc>(this);
    EventManager::SuccessDrawAction.Detach<&DevGameManager::SuccessDrawActionFunc>(this);
    EventManager::EndDrawAction.Detach<&DevGameManager::StartDrawActionFunc>(this);
}

void DevGameManager::OnFirstFrame() {
    // The flag is static and outlives the coordinator, so a win in one level would block drawing
    // in the next without this.
    GAME_END = false;
}

void DevGameManager::OnDestroyed() {
    // Cleared only while it still points here: a newer coordinator may have taken the handle
    // before this one is destroyed.
    if (ins.Get() == this) ins.Reset();
}

np::SpriteRef DevGameManager::GetStartSprite(LineColor lineColor) const {
    return Entry(startSprites, int32_t(lineColor));
}
np::SpriteRef DevGameManager::GetMoverSprite(LineColor lineColor) const {
    return Entry(moverSprites, int32_t(lineColor));
}
np::SpriteRef DevGameManager::GetEndSprite(LineColor lineColor) const {
    return Entry(endSprite, int32_t(lineColor));
}
np::SpriteRef DevGameManager::GetEndComplateSprite(LineColor lineColor) const {
    return Entry(endComplateSprite, int32_t(lineColor));
}
np::Color DevGameManager::GetLineRendererColor(LineColor lineColor) const {
    // The fallback is given explicitly because a missing colour must read as white, not as a
    // default-constructed np::Color.
    return Entry(lineRendererColor, int32_t(lineColor), np::Color::White());
}
np::SpriteRef DevGameManager::GetGateSprite(Transactions transaction) const {
    return Entry(gateSprite, int32_t(transaction));
}

void DevGameManager::CollisionPlayParticle(const np::Vec3& pos) {
    np::SceneObject* effect = SpawnCopy(vfx_collisionParticle, pos);
    // Removed by its own two-second delay. It is not put in tempParticle, so a reset does not cut
    // a crash effect short.
    if (effect) Object().GetRuntime().Destroy(*effect, CRASH_EFFECT_LIFETIME);
}

void DevGameManager::CollectCoinParticle(const np::Vec3& pos) {
    // Only x and z follow the coin: a pickup at (3, 0.1, 5) plays at (3, 1, 5).
    np::SceneObject* effect = SpawnCopy(vfx_coinCollectParticle, {pos.x, COIN_EFFECT_HEIGHT, pos.z});
    if (effect) tempParticle.push_back(effect);
}

void DevGameManager::StartDrawActionFunc() {
    np::Runtime& rt = Object().GetRuntime();
    // A glide still under way belongs to the run that ends here. Its arrival is counted before the
    // count starts again, whichever handler of the reset runs first: a reset sends every mover home,
    // which completes the glide, and a success that landed in the new run would count a route that
    // has not run in it.
    for (Mover* m : rt.FindComponents<Mover>()) m->CompleteGlide();
    trueDrawCounter = 0;
    // An effect may already be gone by now, so each handle is checked before its object is
    // destroyed.
    for (const np::Handle<np::SceneObject>& effect : tempParticle)
        if (np::SceneObject* o = effect.Get()) rt.Destroy(*o);
    tempParticle.clear();
}

void DevGameManager::SuccessDrawActionFunc() {
    // With two routes the first success gives 1 and nothing happens; the second gives 2 and wins.
    trueDrawCounter = WrapAdd(trueDrawCounter, 1);
    // A level is won once: GAME_END stays true until the next level's coordinator starts.
    if (trueDrawCounter == drawCount && !GAME_END) {
        // Set before the raise, so that handlers of SetWin already see the level as over and a
        // success they cause cannot win it twice.
        GAME_END = true;
        EventManager::SetWin.Raise();
    }
}

void DevGameManager::Register(np::ComponentRegistry& registry) {
    registry.Component<DevGameManager>("DevGameManager")
        .Field("drawCount", &DevGameManager::drawCount)
        .Field("trueDrawCounter", &DevGameManager::trueDrawCounter)
        .Field("startSprites", &DevGameManager::startSprites)
        .Field("moverSprites", &DevGameManager::moverSprites)
        .Field("endSprite", &DevGameManager::endSprite)
        .Field("endComplateSprite", &DevGameManager::endComplateSprite)
        .Field("lineRendererColor", &DevGameManager::lineRendererColor)
        .Field("vfx_collisionParticle", &DevGameManager::vfx_collisionParticle)
        .Field("vfx_coinCollectParticle", &DevGameManager::vfx_coinCollectParticle)
        .Field("gateSprite", &DevGameManager::gateSprite)
        .Field("tempParticle", &DevGameManager::tempParticle)
        .Call<&DevGameManager::StartDrawActionFunc>("StartDrawActionFunc")
        .Call<&DevGameManager::SuccessDrawActionFunc>("SuccessDrawActionFunc");
}

} // namespace game
