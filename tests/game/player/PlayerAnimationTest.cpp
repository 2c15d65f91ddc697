/*
 * Checks how PlayerAnimation turns SetAnimation requests into the animator's bool parameters,
 * played states and playback speed. The fixture puts both components on one object and shares one
 * settings asset with them. Most tests take one Step first, because the settings' speed is picked
 * up in the first frame. The checks follow each Raise with no further Step, so a request has to
 * take effect inside the Raise call itself.
 */
#include "PlayerFixture.h"

#include "engine/render/AnimationController.h"
#include "game/player/PlayerAnimation.h"

using namespace np;
using namespace game;
using namespace player_test;

namespace {

struct PlayerAnimationTest : PlayerTest {
    AnimationController* animator = nullptr;
    PlayerAnimation* anim = nullptr;

    void SetUp() override {
        PlayerTest::SetUp();
        // A value other than 1, so a check can tell the settings' speed from a request's default
        // speed of 1.
        settings->animationSpeed = 1.5f;
        SceneObject& player = rt.CreateObject("Player");
        animator = &player.AddComponent<AnimationController>();
        animator->parameters = {"walk", "run", "carry"};
        for (const char* name : {"Stumble", "Win", "Fail"}) {
            AnimationState s;
            s.name = name;
            s.playedOnly = true;
            animator->states.push_back(s);
        }
        anim = &player.AddComponent<PlayerAnimation>();
        anim->playerSettings = settings;
        anim->animator = animator;
    }
};

TEST_F(PlayerAnimationTest, SpeedsFollowTheAnimationTypeUnlessTheRequestNamesOne) {
    Step(); // first frame: animSpeed = 1.5
    struct Case {
        const char* name;
        AnimationType type;
        float speed;
        float playback;
        bool walk, run, carry;
    } cases[] = {
        {"walk at 1: the settings' speed", AnimationType::Walk, 1, 1.5f, true, false, false},
        {"run", AnimationType::Run, 1, 1.5f, false, true, false},
        {"walk at 0.5", AnimationType::Walk, 0.5f, 0.5f, true, false, false},
        {"idle puts it back to 1", AnimationType::Idle, 1, 1, false, false, false},
        {"carrying while standing: the settings' speed", AnimationType::StartCarrying, 1, 1.5f, false, false,
         true},
        {"an unknown type at 2: only the speed", AnimationType(9), 2, 2, false, false, true},
        {"stop carrying", AnimationType::StopCarrying, 1, 1.5f, false, false, false},
    };
    // The rows share one animator and depend on their order: carry, set by StartCarrying, has to
    // survive the unknown type and is cleared only by StopCarrying. A request speed of 1 means the
    // settings' 1.5, except for idle, while 0.5 or 2 is used as given.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventManager::SetAnimation.Raise(c.type, c.speed);
        EXPECT_FLOAT_EQ(animator->Speed(), c.playback);
        EXPECT_EQ(animator->GetBool("walk"), c.walk);
        EXPECT_EQ(animator->GetBool("run"), c.run);
        EXPECT_EQ(animator->GetBool("carry"), c.carry);
    }
}

TEST_F(PlayerAnimationTest, PlayedStatesAndTheirSpeeds) {
    Step();
    EventManager::SetAnimation.Raise(AnimationType::Win, 1);
    EXPECT_EQ(animator->CurrentState(0), "Win");
    EXPECT_FLOAT_EQ(animator->Speed(), 1.5f);
    EventManager::SetAnimation.Raise(AnimationType::Stuble, 1);
    EXPECT_EQ(animator->CurrentState(0), "Stumble");
    EventManager::SetAnimation.Raise(AnimationType::Fail, 1);
    EXPECT_EQ(animator->CurrentState(0), "Fail");
    // Fail is played at 1, unlike Win, which the same request speed plays at the settings' 1.5.
    EXPECT_FLOAT_EQ(animator->Speed(), 1);
}

TEST_F(PlayerAnimationTest, ARequestBeforeTheFirstFrameUsesSpeedZero) {
    // With no Step before it, the settings' 1.5 has not been taken over yet, so the speed is still
    // 0, though the walk parameter is set as usual.
    EventManager::SetAnimation.Raise(AnimationType::Walk, 1);
    EXPECT_FLOAT_EQ(animator->Speed(), 0);
    EXPECT_TRUE(animator->GetBool("walk"));
}

TEST_F(PlayerAnimationTest, ADisabledPlayerAnimationHearsNothing) {
    Step();
    anim->SetEnabled(false);
    EventManager::SetAnimation.Raise(AnimationType::Walk, 1);
    // Walk starts out false, so a request that got through would show here.
    EXPECT_FALSE(animator->GetBool("walk"));
}

} // namespace
