/*
 * Moves products from an area onto a carried stack and from there to an unload area, frame by
 * frame, and checks order, timing, positions and animations. The parts talk through a static hub:
 * the current product is named by event, and a "can take" or "can unload" event raised in a frame
 * advances the stack's timer until a product is due. Because the hub and the animation record
 * outlive a test, the fixture clears them before building its objects. The last test follows
 * deliveries through to the progress value.
 */
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"
#include "game/flow/EventManager.h"
#include "game/idle/DeliveryProgress.h"
#include "game/idle/Product.h"
#include "game/idle/ProductArea.h"
#include "game/idle/StackController.h"
#include "game/idle/UnloadArea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace game;
using np::Vec3;

namespace {

// Raises a hub event from its every-frame hook, as the player's trigger stay would every step.
class Driver : public np::Component {
  public:
    // Tests swap this between phases, from taking to unloading for example; while it is empty no
    // event is raised. With one call a frame, the stack's timer grows by one step's time per
    // event.
    std::function<void()> each;

  protected:
    void OnFrame() override {
        if (each) each();
    }
};

std::vector<std::pair<AnimationType, float>> g_animations;
void RecordAnimation(AnimationType type, float speed) {
    g_animations.emplace_back(type, speed);
}

struct Stacking : ::testing::Test {
    np::Runtime rt;
    StackController* stack = nullptr;
    np::SceneObject* anchor = nullptr;
    Driver* driver = nullptr;

    void SetUp() override {
        // Has to come before the Attach below, which it would otherwise undo.
        EventManager::Clear();
        np::Log::Clear();
        g_animations.clear();
        EventManager::SetAnimation.Attach(&RecordAnimation);
        np::SceneObject& player = rt.CreateObject("Player");
        anchor = &rt.CreateObject("Front anchor", &player.GetTransform());
        stack = &player.AddComponent<StackController>();
        stack->frontSideStackPoint.object = anchor;
        // Designer mode is off here, so the start point that the arrangement would fill in is set
        // by hand.
        stack->stackStartPoint.object = anchor;
        driver = &rt.CreateObject("Driver").AddComponent<Driver>();
    }
    void TearDown() override { EventManager::Clear(); }

    np::Transform& NewProduct(const std::string& name, ProductTypes type, Vec3 at, np::Transform* parent) {
        np::SceneObject& o = rt.CreateObject(name, parent);
        o.GetTransform().SetPosition(at);
        o.AddComponent<Product>().type = type;
        return o.GetTransform();
    }
    void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) rt.Step(dt);
    }
    std::vector<std::string> StackNames() const {
        std::vector<std::string> out;
        for (const auto& p : stack->stack) out.push_back(p ? p->Object().name : "(gone)");
        return out;
    }
};

TEST_F(Stacking, AnAreaGivesUpItsProductsInChildOrderOnTheThirdEventEach) {
    np::SceneObject& areaObject = rt.CreateObject("Area");
    np::SceneObject& shelf = rt.CreateObject("Shelf", &areaObject.GetTransform());
    ProductArea& area = areaObject.AddComponent<ProductArea>();
    area.productsParent.object = &shelf;
    for (const char* name : {"A", "B", "C"})
        area.products.push_back(
            {&NewProduct(name, ProductTypes::Type_1, Vec3(5, 0, 0), &shelf.GetTransform()).Object()});
    stack->productCollectTime = 0.25f;
    // The first product is named by hand; from then on, taking one makes the area name the next,
    // until none is left. With 0.1 s steps and a 0.25 s wait, the takes fall on steps 3, 6 and 9.
    EventManager::SetCurrentProduct.Raise(area.products.front().Get());
    driver->each = [] { EventManager::PlayerCanTakeProduct.Raise(true); };

    rt.Step(0.1f);
    rt.Step(0.1f);
    EXPECT_TRUE(stack->stack.empty()) << "0.2 s is not past 0.25 s";
    rt.Step(0.1f);
    ASSERT_EQ(StackNames(), (std::vector<std::string>{"A"})) << "taken on the third event, at 0.3 s";
    EXPECT_EQ(stack->timer, 0) << "the timer starts again";
    EXPECT_EQ(stack->currentProduct->Object().name, "B") << "the area names its next product at once";
    EXPECT_EQ(area.products.size(), 2u);

    for (int i = 0; i < 6; ++i) rt.Step(0.1f);
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(area.products.empty());
    EXPECT_FALSE(stack->currentProduct) << "an emptied area names nothing";
    const auto taken = g_animations;
    for (int i = 0; i < 6; ++i) rt.Step(0.1f);
    EXPECT_EQ(stack->stack.size(), 3u);
    EXPECT_EQ(g_animations, taken) << "nothing more happens once the area is empty";
    EXPECT_EQ(taken, (std::vector<std::pair<AnimationType, float>>(3, {AnimationType::StartCarrying, 1.0f})))
        << "a front stack starts the carrying animation at every take";
}

TEST_F(Stacking, TakenProductsJumpOntoLocalSlotsTwoHighFirstThenThree) {
    // Each product starts level with its slot, so the highest point of its way is the hop itself.
    anchor->GetTransform().SetPosition(Vec3(0, 1, 0));
    std::vector<np::Transform*> products;
    for (int i = 0; i < 3; ++i)
        products.push_back(&NewProduct("P" + std::to_string(i), ProductTypes::Type_1,
                                       Vec3(4 + float(i), 1 + float(i), 0), nullptr));
    // Turned away so that the rotation check below has something to undo.
    products[2]->SetLocalEulerAngles(Vec3(0, 90, 0));
    // All three are stacked before a frame runs, so a slot has to follow from the place in the
    // stack and not from where earlier products have landed.
    for (np::Transform* p : products) stack->StackProduct(p);

    float highest[3] = {-100, -100, -100};
    // 60 steps of 0.02 s give the jumps 1.2 s to end. LocalPosition is relative to the anchor, so
    // product 2 peaks at 2 + 3 = 5, and its own slot height is taken off below.
    for (int f = 0; f < 60; ++f) {
        rt.Step(1 / 50.f);
        for (int i = 0; i < 3; ++i) highest[i] = std::max(highest[i], products[size_t(i)]->LocalPosition().y);
    }
    const float heights[3] = {2, 3, 3};
    for (int i = 0; i < 3; ++i) {
        np::Transform& p = *products[size_t(i)];
        EXPECT_EQ(p.Parent(), &anchor->GetTransform());
        EXPECT_NEAR(highest[i] - float(i), heights[i], 0.01f) << "product " << i;
        EXPECT_EQ(p.LocalPosition(), Vec3(0, float(i), 0)) << "product " << i;
        EXPECT_NEAR(np::Angle(p.LocalRotation(), np::Quat(1, 0, 0, 0)), 0, 0.01f) << "product " << i;
    }
}

struct Unloading : Stacking {
    UnloadArea* area = nullptr;
    np::Transform* foot = nullptr;
    std::vector<np::Transform*> carried;

    void SetUp() override {
        // This override hides the base SetUp from gtest, so the base one has to be called, and
        // first: it clears the hub and creates the stack that Carry uses.
        Stacking::SetUp();
        np::SceneObject& areaObject = rt.CreateObject("Unload area");
        foot = &rt.CreateObject("Foot", &areaObject.GetTransform()).GetTransform();
        foot->SetPosition(Vec3(10, 0.5f, 3));
        foot->SetEulerAngles(Vec3(0, 45, 30)); // the column still rises straight up
        area = &areaObject.AddComponent<UnloadArea>();
        area->productType = ProductTypes::Type_1;
        area->stackParent.object = &foot->Object();
    }
    // carried keeps the loading order, so carried[2] stays P2 however the stack changes.
    // StackProduct is called directly, past the take event and its timer.
    void Carry(std::initializer_list<ProductTypes> types) {
        int i = 0;
        for (ProductTypes t : types) {
            carried.push_back(&NewProduct("P" + std::to_string(i++), t, Vec3(0, 0, -2), nullptr));
            stack->StackProduct(carried.back());
        }
        Frames(60); // the jumps are over
    }
    // Frames until the stack has `size` products (at most two seconds).
    void UnloadUntil(size_t size) {
        // Stops in the very frame of the unload, so the caller can look at the state before the
        // slide has gone on.
        for (int f = 0; f < 100 && stack->stack.size() > size; ++f) rt.Step(0.02f);
        ASSERT_EQ(stack->stack.size(), size);
    }
};

TEST_F(Unloading, TheLowestMatchingProductGoesFirstAndTheRestCloseTheGap) {
    Carry({ProductTypes::Type_1, ProductTypes::Type_2, ProductTypes::Type_1});
    stack->productUnloadTime = 0.3f;
    // Naming the type and the area makes the stack choose its lowest match at once, before an
    // unload event is raised.
    EventManager::SetCurrentUnloadProduct.Raise(ProductTypes::Type_1, area);
    EXPECT_EQ(stack->currentUnloadProduct.Get(), carried[0]);
    EXPECT_EQ(stack->currentUnloadProductParent.Get(), &area->GetTransform());
    driver->each = [] { EventManager::PlayerCanUnloadProduct.Raise(true); };

    UnloadUntil(2);
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"P1", "P2"}));
    EXPECT_EQ(stack->currentUnloadProduct.Get(), carried[2]) << "the former top is next";
    Frames(5); // 0.1 s into the 0.2 s slide
    EXPECT_GT(carried[1]->LocalPosition().y, 0.0f);
    EXPECT_LT(carried[1]->LocalPosition().y, 1.0f);
    EXPECT_GT(carried[2]->LocalPosition().y, 1.0f);
    EXPECT_LT(carried[2]->LocalPosition().y, 2.0f);
    // 11 frames are 0.22 s since the unload: past the slide, but short of the 0.3 s that the next
    // unload needs.
    Frames(6);
    EXPECT_EQ(carried[1]->LocalPosition(), Vec3(0, 0, 0));
    EXPECT_EQ(carried[2]->LocalPosition(), Vec3(0, 1, 0));

    // P1 is lower but of Type_2, so P2 goes.
    UnloadUntil(1);
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"P1"}));
    EXPECT_FALSE(stack->currentUnloadProduct) << "no Type_1 left on the stack";
    // Asked in the frame of the unload, right after its rearrange: the product in place got no slide.
    EXPECT_EQ(np::tween::KillTweensOf(carried[1]->Object()), 0) << "already in place: no slide";
    Frames(60);
    EXPECT_EQ(carried[1]->LocalPosition(), Vec3(0, 0, 0));
    EXPECT_EQ(stack->stack.size(), 1u);

    ASSERT_EQ(area->_stack.size(), 2u);
    EXPECT_EQ(&area->_stack[0]->GetTransform(), carried[0]);
    EXPECT_EQ(&area->_stack[1]->GetTransform(), carried[2]);
    for (int i = 0; i < 2; ++i) {
        np::Transform& p = area->_stack[size_t(i)]->GetTransform();
        EXPECT_EQ(p.Parent(), foot);
        // The offset is added in world space: the second product belongs at (10, 1.5, 3) even
        // though the foot is tilted. Its zero local rotation means that it shares that tilt.
        const Vec3 expected = foot->Position() + Vec3(0, float(i), 0);
        EXPECT_NEAR(np::Distance(p.Position(), expected), 0, 1e-4f) << "column place " << i;
        EXPECT_NEAR(np::Angle(p.LocalRotation(), np::Quat(1, 0, 0, 0)), 0, 0.01f);
    }
    // Carry stacked onto the front without a start being recorded either, so that animation
    // belongs to the take and not to StackProduct.
    EXPECT_EQ(g_animations.size(), 0u) << "the stack never became empty";
}

TEST_F(Unloading, ABackStackNeverStartsCarryingButStopsWhenEmptied) {
    stack->stackSide = StackSides::Back;
    // With no wait, three frames are more than enough for one take or one unload.
    stack->productCollectTime = 0;
    stack->productUnloadTime = 0;
    np::SceneObject& areaObject = rt.CreateObject("Area");
    ProductArea& shelf = areaObject.AddComponent<ProductArea>();
    shelf.products.push_back({&NewProduct("P0", ProductTypes::Type_1, Vec3(0), nullptr).Object()});
    EventManager::SetCurrentProduct.Raise(shelf.products.front().Get());
    driver->each = [] { EventManager::PlayerCanTakeProduct.Raise(true); };
    Frames(3);
    ASSERT_EQ(stack->stack.size(), 1u);
    EXPECT_TRUE(g_animations.empty()) << "taking onto the back starts no animation";

    Frames(60);
    EventManager::SetCurrentUnloadProduct.Raise(ProductTypes::Type_1, area);
    driver->each = [] { EventManager::PlayerCanUnloadProduct.Raise(true); };
    Frames(3);
    EXPECT_TRUE(stack->stack.empty());
    EXPECT_EQ(g_animations,
              (std::vector<std::pair<AnimationType, float>>{{AnimationType::StopCarrying, 1.0f}}));
}

TEST_F(Unloading, LeavingAnAreaKeepsTheTimerAndTheCurrentProduct) {
    Carry({ProductTypes::Type_1});
    stack->productUnloadTime = 0.09f;
    EventManager::SetCurrentUnloadProduct.Raise(ProductTypes::Type_1, area);
    driver->each = [] { EventManager::PlayerCanUnloadProduct.Raise(true); };
    // Three steps make 0.06 s, under the 0.09 s needed. Had the timer been reset on leaving, the
    // last two steps would reach just 0.04 s and the product would stay.
    Frames(3);
    driver->each = [] { EventManager::PlayerCanUnloadProduct.Raise(false); };
    Frames(3);
    EXPECT_NEAR(stack->timer, 0.06f, 1e-5f);
    EXPECT_EQ(stack->currentUnloadProduct.Get(), carried[0]);
    driver->each = [] { EventManager::PlayerCanUnloadProduct.Raise(true); };
    Frames(2);
    EXPECT_TRUE(stack->stack.empty()) << "0.06 s kept, two more steps pass 0.09 s";
}

TEST_F(Unloading, AnUnloadAreaThatIsGoneKeepsTheProductOnTheStack) {
    Carry({ProductTypes::Type_1});
    EventManager::SetCurrentUnloadProduct.Raise(ProductTypes::Type_1, area);
    // The area goes after it was named, which leaves a chosen product with nowhere to put it. The
    // product must stay under its anchor, and the choice of it is dropped.
    rt.Destroy(area->Object());
    Frames(1);
    EventManager::PlayerCanUnloadProduct.Raise(true);
    EXPECT_EQ(stack->stack.size(), 1u);
    EXPECT_EQ(carried[0]->Parent(), &anchor->GetTransform());
    EXPECT_FALSE(stack->currentUnloadProduct);
    EXPECT_TRUE(g_animations.empty());
}

} // namespace

// The stock counted at the first frame, the share delivered raised whenever it changes: what fills a
// stacking level's progress bar.
TEST_F(Stacking, TheDeliveredShareOfTheStockIsRaisedWhenItChanges) {
    np::SceneObject& areaObject = rt.CreateObject("Area");
    ProductArea& area = areaObject.AddComponent<ProductArea>();
    for (const char* name : {"A", "B", "C", "D"})
        area.products.push_back({&NewProduct(name, ProductTypes::Type_1, Vec3(0), nullptr).Object()});
    np::SceneObject& dropObject = rt.CreateObject("Drop");
    UnloadArea& drop = dropObject.AddComponent<UnloadArea>();
    drop.stackParent.object = &rt.CreateObject("Foot", &dropObject.GetTransform());
    // Static, so the lambda can use it without capturing; it keeps its contents if the test is
    // repeated in one process, hence the clear.
    static std::vector<float> fills;
    fills.clear();
    EventManager::ChangeProgressBarFillAmount.Attach([](float f) { fills.push_back(f); });
    // Created after the listener is attached, so the first raise of 0 is recorded.
    DeliveryProgress& progress = rt.CreateObject("Progress").AddComponent<DeliveryProgress>();

    Frames(3);
    EXPECT_EQ(progress.total, 4);
    EXPECT_EQ(fills, std::vector<float>{0}) << "once at the start, then only on a change";
    for (const char* name : {"A", "B"}) {
        // The area's list shrinks with each take, so front() is A, then B.
        np::Transform* product = area.products.front().Get();
        ASSERT_EQ(product->Object().name, name);
        area.PlayerTookProduct(product);
        drop.StackProduct(product);
    }
    // Both deliveries happened between frames, so one raise of 2 / 4 = 0.5 follows and 0.25 is not
    // seen.
    Frames(3);
    EXPECT_EQ(fills, (std::vector<float>{0, 0.5f}));
}
