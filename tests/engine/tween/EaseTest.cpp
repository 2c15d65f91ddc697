/*
 * Pins down the easing curves by their values: the ends, the midpoint, the symmetry of the in-out
 * forms, and the names that designers' data refers to. Loops up to EASE_COUNT bring a newly added
 * ease into the end and name checks by themselves, while the midpoint and symmetry lists are
 * extended by hand.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

using namespace np;

TEST(TweenEase, EveryEaseStartsAtZeroAndEndsAtOneExactly) {
    for (int i = 0; i < EASE_COUNT; ++i) {
        Ease e = Ease(i);
        // Compared exactly, so a curve whose formula only comes near 0 or 1 at its ends fails.
        EXPECT_EQ(Evaluate(e, 0), 0.0f) << EaseName(e);
        EXPECT_EQ(Evaluate(e, 1), 1.0f) << EaseName(e);
        // Outside [0, 1] the progress is clamped.
        EXPECT_EQ(Evaluate(e, -0.5f), 0.0f) << EaseName(e);
        EXPECT_EQ(Evaluate(e, 1.5f), 1.0f) << EaseName(e);
    }
}

TEST(TweenEase, EveryEaseAtItsMidpoint) {
    // The expected value may leave the range from 0 to 1: the back and elastic curves overshoot,
    // as with -0.0876975 for InBack.
    struct Case {
        Ease ease;
        float half;
    };
    const Case cases[] = {
        {Ease::Linear, 0.5f},       {Ease::InSine, 0.2928932f},    {Ease::OutSine, 0.7071068f},
        {Ease::InOutSine, 0.5f},    {Ease::InQuad, 0.25f},         {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},    {Ease::InCubic, 0.125f},       {Ease::OutCubic, 0.875f},
        {Ease::InOutCubic, 0.5f},   {Ease::InQuart, 0.0625f},      {Ease::OutQuart, 0.9375f},
        {Ease::InOutQuart, 0.5f},   {Ease::InQuint, 0.03125f},     {Ease::OutQuint, 0.96875f},
        {Ease::InOutQuint, 0.5f},   {Ease::InExpo, 0.03125f},      {Ease::OutExpo, 0.96875f},
        {Ease::InOutExpo, 0.5f},    {Ease::InCirc, 0.1339746f},    {Ease::OutCirc, 0.8660254f},
        {Ease::InOutCirc, 0.5f},    {Ease::InBack, -0.0876975f},   {Ease::OutBack, 1.0876975f},
        {Ease::InOutBack, 0.5f},    {Ease::InElastic, -0.015625f}, {Ease::OutElastic, 1.015625f},
        {Ease::InOutElastic, 0.5f}, {Ease::InBounce, 0.234375f},   {Ease::OutBounce, 0.765625f},
        {Ease::InOutBounce, 0.5f},
    };
    // Catches an ease added to the enum without a midpoint here.
    EXPECT_EQ(std::size(cases), size_t(EASE_COUNT - 1)) << "every ease but Default has a case";
    for (const Case& c : cases) EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.half, 2e-5f) << EaseName(c.ease);
}

TEST(TweenEase, InOutFormsAreSymmetric) {
    const Ease inOut[] = {Ease::InOutSine,    Ease::InOutQuad,  Ease::InOutCubic, Ease::InOutQuart,
                          Ease::InOutQuint,   Ease::InOutExpo,  Ease::InOutCirc,  Ease::InOutBack,
                          Ease::InOutElastic, Ease::InOutBounce};
    // The halves mirror each other about the middle: InOutQuad gives 0.125 at 0.25 and 0.875 at
    // 0.75, which add up to 1.
    for (Ease e : inOut)
        for (float t : {0.1f, 0.25f, 0.4f})
            EXPECT_NEAR(Evaluate(e, t) + Evaluate(e, 1 - t), 1.0f, 1e-4f) << EaseName(e) << " at " << t;
}

TEST(TweenEase, DefaultIsOutQuad) {
    EXPECT_EQ(DEFAULT_EASE, Ease::OutQuad);
    for (float t : {0.1f, 0.5f, 0.9f}) EXPECT_EQ(Evaluate(Ease::Default, t), Evaluate(Ease::OutQuad, t));
}

TEST(TweenEase, NamesReadBack) {
    for (int i = 0; i < EASE_COUNT; ++i) {
        // Starts from a fixed value, so a parse that succeeds without storing its result shows up
        // for the other eases.
        Ease parsed = Ease::Linear;
        ASSERT_TRUE(ParseEase(EaseName(Ease(i)), parsed)) << EaseName(Ease(i));
        EXPECT_EQ(parsed, Ease(i));
    }
    Ease e = Ease::Linear;
    EXPECT_TRUE(ParseEase("", e));
    EXPECT_EQ(e, Ease::Default) << "an unset designer ease is the library default";
    // Case counts: a name in lower case is refused, not matched loosely.
    EXPECT_FALSE(ParseEase("outquad", e));
}
