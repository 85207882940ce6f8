/*
 * Tests the display list on a fixed chain, root ⊃ middle ⊃ leaf, built in SetUp and put on the
 * stage only by tests that call stage->addChild(root). The logging listeners from record and
 * recordEverywhere turn each dispatch into an ordered "name:phase" list. These cover the order of
 * capture, target and bubble, nested dispatch, willTrigger and stopping propagation. The remaining
 * tests check stage notifications, child-list editing and its errors, weak parent links, composed
 * transforms, matrix decomposition, mouse coordinates and stage resize events.
 */
#include "platform/DisplayObject.h"
#include "platform/Headless.h"
#include "platform/Lib.h"
#include "platform/Stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;

namespace {

/// stage ⊃ root ⊃ middle ⊃ leaf, each logging the listeners that run.
struct TreeFixture : ::testing::Test {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(100, 80, 0x333333);
    std::shared_ptr<Sprite> root = std::make_shared<Sprite>();
    std::shared_ptr<Sprite> middle = std::make_shared<Sprite>();
    std::shared_ptr<Sprite> leaf = std::make_shared<Sprite>();
    std::vector<std::string> log;

    void SetUp() override {
        root->name = "root";
        middle->name = "middle";
        leaf->name = "leaf";
        root->addChild(middle);
        middle->addChild(leaf);
    }
    /// Logs "name:phase" for type at object (capture or not).
    void record(DisplayObject& object, const std::string& type, bool capture) {
        // Only the stage has no name in this fixture, so an empty name is logged as "stage".
        std::string name = object.name.empty() ? "stage" : object.name;
        object.addEventListener(
            type,
            [this, name, capture](Event& e) {
                // The capture flag the listener was added with picks ":capture". Non-capture
                // listeners tell target from bubble by the event's phase.
                log.push_back(name + (capture                                 ? ":capture"
                                      : e.eventPhase == EventPhase::AT_TARGET ? ":target"
                                                                              : ":bubble"));
            },
            capture);
    }
    /// root, middle and leaf.
    std::vector<DisplayObject*> tree() { return {root.get(), middle.get(), leaf.get()}; }
    // Every object gets both a capture and a non-capture listener, so any phase that reaches an
    // object shows in the log.
    void recordEverywhere(const std::string& type) {
        std::vector<DisplayObject*> everyone = tree();
        everyone.insert(everyone.begin(), stage.get());
        for (DisplayObject* object : everyone) {
            record(*object, type, true);
            record(*object, type, false);
        }
    }
};

} // namespace

TEST_F(TreeFixture, EventsTravelCaptureTargetThenBubble) {
    stage->addChild(root);
    recordEverywhere("poke");
    Event bubbling("poke", true);
    leaf->dispatchEvent(bubbling);
    EXPECT_EQ(log, (std::vector<std::string>{"stage:capture", "root:capture", "middle:capture", "leaf:target",
                                             "middle:bubble", "root:bubble", "stage:bubble"}));
    EXPECT_EQ(bubbling.target, leaf.get());

    log.clear();
    // A non-bubbling event still passes through the ancestors' capture phase; it only skips the
    // way back up.
    Event flat("poke", false);
    leaf->dispatchEvent(flat);
    EXPECT_EQ(log,
              (std::vector<std::string>{"stage:capture", "root:capture", "middle:capture", "leaf:target"}));
}

// Middle's own capture logger was added before this listener, so "middle:capture" is logged before
// the nudge. The nudge has only non-capture loggers on root and stage, and it runs to the end
// inside the listener. Only then does the poke resume at leaf.
TEST_F(TreeFixture, ADispatchFromAListenerTravelsItsOwnPathAndTheOuterOneGoesOn) {
    stage->addChild(root);
    recordEverywhere("poke");
    record(*root, "nudge", false);
    record(*stage, "nudge", false);
    middle->addEventListener(
        "poke",
        [this](Event&) {
            Event nudge("nudge", true);
            root->dispatchEvent(nudge);
        },
        true);
    Event poke("poke", true);
    leaf->dispatchEvent(poke);
    EXPECT_EQ(log, (std::vector<std::string>{"stage:capture", "root:capture", "middle:capture",
                                             "root:target", "stage:bubble", // the nudge, from root up
                                             "leaf:target", "middle:bubble", "root:bubble", "stage:bubble"}));
}

// The cases show willTrigger counting a listener on the object or on any ancestor, whatever its
// capture flag. A capture listener on middle makes leaf and middle true but not root. Each
// listener is removed by its id and flag before the next case.
TEST_F(TreeFixture, WillTriggerLooksAtTheObjectAndItsAncestors) {
    stage->addChild(root);
    struct Case {
        const char* name;
        DisplayObject* listener;
        bool capture;
        bool leaf, middle, root;
    };
    const Case cases[] = {
        {"on the leaf", leaf.get(), false, true, false, false},
        {"capture on the middle", middle.get(), true, true, true, false},
        {"bubble on the stage", stage.get(), false, true, true, true},
        {"capture on the root", root.get(), true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListenerId id = c.listener->addEventListener(
            "poke", [](Event&) {}, c.capture);
        EXPECT_EQ(leaf->willTrigger("poke"), c.leaf);
        EXPECT_EQ(middle->willTrigger("poke"), c.middle);
        EXPECT_EQ(root->willTrigger("poke"), c.root);
        EXPECT_FALSE(leaf->willTrigger("prod"));
        c.listener->removeEventListener("poke", id, c.capture);
        EXPECT_FALSE(leaf->willTrigger("poke"));
    }
}

TEST_F(TreeFixture, StopPropagationEndsTheTripAfterTheCurrentObject) {
    stage->addChild(root);
    recordEverywhere("poke");
    ListenerId stopper = root->addEventListener(
        "poke", [](Event& e) { e.stopPropagation(); }, true);
    Event event("poke", true);
    leaf->dispatchEvent(event);
    // The other capture listener of root still runs; nothing below root hears the event.
    EXPECT_EQ(log, (std::vector<std::string>{"stage:capture", "root:capture"}));

    root->removeEventListener("poke", stopper, true);
    // Priority 10 runs before leaf's loggers. stopPropagation still lets them run, so
    // "leaf:target" is logged, but the event goes no further up.
    leaf->addEventListener(
        "poke", [](Event& e) { e.stopPropagation(); }, false, 10);
    log.clear();
    Event second("poke", true);
    leaf->dispatchEvent(second);
    EXPECT_EQ(log,
              (std::vector<std::string>{"stage:capture", "root:capture", "middle:capture", "leaf:target"}));

    // At priority 20 this runs first of all leaf's listeners. stopImmediatePropagation also skips
    // the remaining ones on leaf, so not even "leaf:target" is logged.
    leaf->addEventListener(
        "poke", [](Event& e) { e.stopImmediatePropagation(); }, false, 20);
    log.clear();
    Event third("poke", true);
    leaf->dispatchEvent(third);
    EXPECT_EQ(log, (std::vector<std::string>{"stage:capture", "root:capture", "middle:capture"}));
}

// Adding to a container off the stage notifies nobody. Adding root to the stage notifies each
// object in the subtree, parent before child, with itself as target, before addChild returns.
// Removal notifies each while its stage is still set, then clears stage and parent.
TEST_F(TreeFixture, AddedToStageReachesTheWholeSubtreeInsideAddChild) {
    for (DisplayObject* o : tree()) {
        std::string name = o->name;
        o->addEventListener(Event::ADDED_TO_STAGE, [this, name, o](Event& e) {
            EXPECT_EQ(e.target, o);
            EXPECT_NE(o->stage(), nullptr);
            log.push_back(name + " added");
        });
        o->addEventListener(Event::REMOVED_FROM_STAGE, [this, name, o](Event&) {
            EXPECT_NE(o->stage(), nullptr); // still on the stage while hearing it
            log.push_back(name + " removed");
        });
    }
    auto unrelated = std::make_shared<Sprite>();
    unrelated->addChild(root);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(leaf->stage(), nullptr);

    // addChild takes root out of its previous parent first, so an object has at most one parent.
    stage->addChild(root); // moves root from unrelated onto the stage
    EXPECT_EQ(unrelated->numChildren(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"root added", "middle added", "leaf added"}));
    EXPECT_EQ(leaf->stage(), stage.get());

    // A child added to a container already on the stage hears it at once.
    log.clear();
    auto late = std::make_shared<Sprite>();
    int lateAdded = 0;
    late->addEventListener(Event::ADDED_TO_STAGE, [&](Event&) { ++lateAdded; });
    leaf->addChild(late);
    EXPECT_EQ(lateAdded, 1);

    stage->removeChild(root.get());
    EXPECT_EQ(log, (std::vector<std::string>{"root removed", "middle removed", "leaf removed"}));
    EXPECT_EQ(leaf->stage(), nullptr);
    EXPECT_EQ(late->stage(), nullptr);
    EXPECT_EQ(root->parent(), nullptr);
}

// Traced: root starts as [middle]. addChild(a) gives [middle, a], addChildAt(b, -5) gives [b,
// middle, a], and addChildAt(c, 99) gives [b, middle, a, c]. setChildIndex(b, 10) clamps to the
// last slot, giving [middle, a, c, b]. Re-adding middle gives [a, c, b, middle].
TEST_F(TreeFixture, ChildrenListOperations) {
    auto a = std::make_shared<Sprite>();
    auto b = std::make_shared<Sprite>();
    auto c = std::make_shared<Sprite>();
    root->addChild(a);
    root->addChildAt(b, -5); // clamped to the bottom
    root->addChildAt(c, 99); // clamped to the top
    EXPECT_EQ(root->getChildIndex(b.get()), 0);
    EXPECT_EQ(root->getChildIndex(middle.get()), 1);
    EXPECT_EQ(root->getChildIndex(c.get()), 3);
    EXPECT_EQ(root->getChildIndex(leaf.get()), -1);
    root->setChildIndex(b.get(), 10);
    EXPECT_EQ(root->getChildAt(3), b);
    EXPECT_EQ(root->getChildAt(4), nullptr);
    EXPECT_EQ(root->getChildAt(-1), nullptr);
    root->addChild(middle); // re-adding moves to the top without duplicating
    EXPECT_EQ(root->numChildren(), 4);
    EXPECT_EQ(root->getChildAt(3), middle);

    // contains counts the object itself and descendants at any depth, not only direct children.
    EXPECT_TRUE(root->contains(root.get()));
    EXPECT_TRUE(root->contains(leaf.get()));
    EXPECT_FALSE(middle->contains(a.get()));
    EXPECT_FALSE(root->contains(nullptr));

    EXPECT_EQ(root->removeChild(leaf.get()), nullptr); // a grandchild is not a child
    EXPECT_EQ(root->removeChildAt(7), nullptr);
    EXPECT_EQ(root->removeChildAt(0), a);
    EXPECT_EQ(a->parent(), nullptr);

    // The rejected cases are a null child, an ancestor added below its descendant, an object added
    // to itself, and reordering something that is not a child.
    EXPECT_THROW(root->addChild(nullptr), std::invalid_argument);
    EXPECT_THROW(middle->addChild(root), std::invalid_argument);
    EXPECT_THROW(leaf->addChild(leaf), std::invalid_argument);
    EXPECT_THROW(root->setChildIndex(leaf.get(), 0), std::invalid_argument);
}

// The stage owns root, but a parent link does not keep the parent alive. Once the fixture and the
// stage let go, root is destroyed while middle, still held by the fixture, reads a null parent and
// stage.
TEST_F(TreeFixture, ChildrenOutlivingTheirContainerForgetIt) {
    stage->addChild(root);
    std::weak_ptr<Sprite> watch = root;
    root.reset();
    middle->removeChild(leaf.get()); // still works on a living middle
    stage.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(middle->parent(), nullptr);
    EXPECT_EQ(middle->stage(), nullptr);
}

// Traced: (1, 0) in leaf is (4, 0) in middle. Middle's rotation maps it to (0, 4) in root, root's
// scale of 2 gives (0, 8), and its offset gives (10, 28).
TEST_F(TreeFixture, TransformsComposeThroughAncestors) {
    root->x = 10;
    root->y = 20;
    root->scaleX = root->scaleY = 2;
    middle->rotation = 90; // clockwise on the y-down stage
    leaf->x = 3;
    Point global = leaf->localToGlobal(Point(1, 0));
    EXPECT_DOUBLE_EQ(global.x, 10);
    EXPECT_DOUBLE_EQ(global.y, 28);
    Point back = leaf->globalToLocal(global);
    EXPECT_NEAR(back.x, 1, 1e-12);
    EXPECT_NEAR(back.y, 0, 1e-12);

    Matrix m = middle->getMatrix();
    EXPECT_EQ(m, Matrix(0, 1, -1, 0, 0, 0));
}

// The round trip must give the same matrix and position. Scale is compared by magnitude only: a
// 180° rotation with scale 4 and a flip with no rotation give the same matrix, so the sign a
// decomposition picks may differ.
TEST(DisplayObject, SetMatrixDecomposesPositionScaleAndRotation) {
    struct Case {
        double x, y, scaleX, scaleY, rotation;
    };
    const Case cases[] = {{5, -7, 2, 3, 30}, {0, 0, 1, -1, 0}, {1, 2, 0.5, 0.5, -135}, {0, 0, 4, 1, 180}};
    for (const Case& c : cases) {
        Sprite source;
        source.x = c.x, source.y = c.y, source.scaleX = c.scaleX, source.scaleY = c.scaleY,
        source.rotation = c.rotation;
        Sprite copy;
        copy.setMatrix(source.getMatrix());
        Matrix expected = source.getMatrix();
        Matrix actual = copy.getMatrix();
        EXPECT_NEAR(actual.a, expected.a, 1e-12) << c.rotation;
        EXPECT_NEAR(actual.b, expected.b, 1e-12) << c.rotation;
        EXPECT_NEAR(actual.c, expected.c, 1e-12) << c.rotation;
        EXPECT_NEAR(actual.d, expected.d, 1e-12) << c.rotation;
        EXPECT_EQ(copy.x, c.x);
        EXPECT_EQ(copy.y, c.y);
        EXPECT_NEAR(std::abs(copy.scaleX), std::abs(c.scaleX), 1e-12);
    }
}

// The object is not on the stage, yet its mouse position is the stage mouse through its own
// transform: (50 - 10) / 2 = 20 across and 40 down.
TEST(DisplayObject, MouseIsReadThroughTheObjectsTransformEvenOffTheList) {
    Headless::start(200, 100, [] {});
    ASSERT_NE(Lib::stage(), nullptr);
    Lib::stage()->setMousePosition(50, 40);
    Sprite loose;
    loose.x = 10;
    loose.scaleX = 2;
    EXPECT_DOUBLE_EQ(loose.mouseX(), 20);
    EXPECT_DOUBLE_EQ(loose.mouseY(), 40);
    Headless::shutdown();
}

// windowSizeRequest is set on the class, so it is saved and put back for the other tests. With it
// null, resize applies at once. An unchanged size, a zero width or a negative width raises no
// RESIZE.
TEST(Stage, ResizeDispatchesOnlyRealChanges) {
    auto savedRequest = Stage::windowSizeRequest;
    Stage::windowSizeRequest = nullptr;
    Stage stage(320, 568, 0x333333);
    EXPECT_EQ(stage.stage(), &stage);
    std::vector<std::pair<int, int>> sizes;
    stage.addEventListener(Event::RESIZE,
                           [&](Event&) { sizes.emplace_back(stage.stageWidth(), stage.stageHeight()); });
    stage.onWindowResized(320, 568); // unchanged
    stage.onWindowResized(0, 400);   // minimised
    stage.onWindowResized(640, 480);
    stage.resize(200, 100); // no window: applied at once
    stage.resize(-1, 100);
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{640, 480}, {200, 100}}));

    int requested = 0;
    Stage::windowSizeRequest = [&](int w, int h) { requested = w * h; };
    // With a window, resize only passes the request to the window (10 × 10, noted as 100). The
    // stage keeps 200 until onWindowResized reports the new size.
    stage.resize(10, 10); // with a window the size waits for the window's answer
    EXPECT_EQ(requested, 100);
    EXPECT_EQ(stage.stageWidth(), 200);
    Stage::windowSizeRequest = savedRequest;
}
