// The scene's render pass: layers from the largest number to the smallest, the latest added on top
// within a layer, layer display flags, reordering within a layer, the hardware pass's batching into
// the scene sprite, and members that change their layer while the pass runs.
#include "GraphicsTestSupport.h"

#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/graphics/Image.h"
#include "platform/Headless.h"

using namespace quarrow;
using gfxtest::GraphicsTest;

namespace {

/// An entity that logs its drawing and may act while it draws.
class DrawnEntity : public Entity {
public:
    DrawnEntity(std::vector<std::string>* log, std::string name) : _log(log), _name(std::move(name)) {}
    // Logs the name before anything else, so the log records the order in which draws begin. The
    // hook then runs in the middle of the pass, before the base render.
    void render() override {
        _log->push_back(_name);
        if (whileDrawn) whileDrawn(*this);
        Entity::render();
    }
    // Optional hook. When empty, render only logs and draws.
    std::function<void(DrawnEntity&)> whileDrawn;

private:
    // Points at the fixture's log, which outlives each scene made inside a test body.
    std::vector<std::string>* _log;
    std::string _name;
};

class SceneRenderTest : public GraphicsTest {
protected:
    std::vector<std::string> log;
    std::shared_ptr<DrawnEntity> member(Scene& scene, const std::string& name, int layer) {
        auto e = std::make_shared<DrawnEntity>(&log, name);
        e->set_layer(layer);
        scene.add(e);
        // Calls updateLists at once so the new member takes part in the very next pass.
        scene.updateLists();
        return e;
    }
    std::vector<std::string> pass(Scene& scene) {
        // Clears the log first, so each call returns only the names drawn by its own pass.
        log.clear();
        scene.render();
        return log;
    }
};

TEST_F(SceneRenderTest, LayersGoFromTheLargestNumberDownAndTheLatestAddedLiesOnTop) {
    Scene scene;
    member(scene, "near", -5);
    member(scene, "far", 10);
    auto first = member(scene, "first", 0);
    auto second = member(scene, "second", 0);
    // Layer 10 is drawn first, then layer 0 in the order added, then layer -5. The earliest drawn
    // lies beneath.
    EXPECT_EQ(pass(scene), (std::vector<std::string>{"far", "first", "second", "near"}));

    // The front of a layer is drawn first within that layer. Moving second to the front therefore
    // puts it under first.
    EXPECT_TRUE(scene.bringToFront(*second));
    EXPECT_TRUE(scene.isAtFront(*second));
    EXPECT_FALSE(scene.isAtBack(*second));
    EXPECT_EQ(pass(scene), (std::vector<std::string>{"far", "second", "first", "near"})) << "the front is beneath";
    EXPECT_TRUE(scene.sendToBack(*second));
    EXPECT_TRUE(scene.isAtBack(*second));
    EXPECT_EQ(pass(scene), (std::vector<std::string>{"far", "first", "second", "near"}));

    Scene other;
    auto foreign = member(other, "foreign", 0);
    // A member of another scene is refused: each reordering call returns false.
    EXPECT_FALSE(scene.sendToBack(*foreign));
    EXPECT_FALSE(scene.bringToFront(*foreign));
    EXPECT_FALSE(scene.bringForward(*foreign));
    EXPECT_TRUE(scene.sendBackward(*first));
    EXPECT_EQ(pass(scene), (std::vector<std::string>{"far", "first", "second", "near"}));
}

TEST_F(SceneRenderTest, SmallerLayersCoverLargerOnesInBothModes) {
    for (RenderMode mode : {RenderMode::BUFFER, RenderMode::HARDWARE}) {
        // Clears atlases so each mode starts without textures made during the other mode.
        resetAtlases();
        QRW::renderMode = mode;
        Scene scene;
        // Each call passes a rect, its layer, then x and y. Pixel (1,1) lies only in the layer-10
        // rect at 0..5. Pixel (2,2) also lies in the first layer-0 rect. Pixel (3,3) also lies in
        // the second one. Pixel (5,5) lies in all four, including the layer -5 rect at 4..9.
        scene.addGraphic(Image::createRect(6, 6, 0x0000FF), -5, 4, 4);
        scene.addGraphic(Image::createRect(6, 6, 0xFF0000), 10, 0, 0);
        scene.addGraphic(Image::createRect(6, 6, 0x00FF00), 0, 2, 2);
        scene.addGraphic(Image::createRect(6, 6, 0xFFFF00), 0, 3, 3);
        scene.updateLists();
        auto frame = gfxtest::renderScene(scene, 12, 12);
        EXPECT_EQ(frame->getPixel32(1, 1), 0xFFFF0000u) << "layer 10 lies beneath";
        EXPECT_EQ(frame->getPixel32(2, 2), 0xFF00FF00u);
        EXPECT_EQ(frame->getPixel32(3, 3), 0xFFFFFF00u) << "the later of layer 0 lies on top of the earlier";
        EXPECT_EQ(frame->getPixel32(5, 5), 0xFF0000FFu) << "layer -5 lies on top of all";
    }
}

TEST_F(SceneRenderTest, HiddenLayersAndInvisibleMembersAreSkipped) {
    Scene scene;
    auto a = member(scene, "a", 3);
    member(scene, "b", 1);
    auto ghost = member(scene, "ghost", 1);
    ghost->visible = false;
    auto idle = member(scene, "idle", 1);
    // An inactive member is still drawn, as the expected logs show. Only visible = false and a
    // hidden layer skip a member.
    idle->active = false;
    // A layer never set is visible by default.
    EXPECT_TRUE(scene.layerVisible(42));
    scene.showLayer(3, false);
    EXPECT_EQ(pass(scene), (std::vector<std::string>{"b", "idle"}));
    scene.remove(a);
    scene.updateLists();
    member(scene, "again", 3);
    // The hidden flag belongs to the layer number, not to its members, so a member added later
    // stays hidden.
    EXPECT_EQ(pass(scene), (std::vector<std::string>{"b", "idle"})) << "the flag outlives the layer's members";
    scene.showLayer(3);
    EXPECT_EQ(pass(scene), (std::vector<std::string>{"again", "b", "idle"}));
}

TEST_F(SceneRenderTest, MembersChangingLayerOrOrderDuringThePassAreDrawnOnce) {
    Scene scene;
    auto mover = member(scene, "mover", 5);
    auto shuffler = member(scene, "shuffler", 3);
    auto target = member(scene, "target", 3);
    member(scene, "last", -1);
    // The mover changes to layer -2 during its own draw. It is not drawn again when the pass
    // reaches layer -2.
    mover->whileDrawn = [](DrawnEntity& e) { e.set_layer(-2); };
    // Reorders the layer that is being drawn. The target is still drawn exactly once in this pass,
    // after the shuffler.
    shuffler->whileDrawn = [&](DrawnEntity&) { scene.bringToFront(*target); };
    EXPECT_EQ(pass(scene), (std::vector<std::string>{"mover", "shuffler", "target", "last"}));
    mover->whileDrawn = nullptr;
    shuffler->whileDrawn = nullptr;
    // Now the target is at the front of layer 3, and the mover sits in layer -2, which is drawn
    // last.
    EXPECT_EQ(pass(scene), (std::vector<std::string>{"target", "shuffler", "last", "mover"}))
        << "the changes show in the next pass";
}

TEST_F(SceneRenderTest, TheHardwarePassBatchesTilesPerTextureInDrawingOrder) {
    QRW::renderMode = RenderMode::HARDWARE;
    addAsset("a.png", 4, 4, 0xFFFF0000);
    addAsset("b.png", 4, 4, 0xFF0000FF);
    Scene scene;
    int x = 0;
    // Tiles are placed 4 pixels apart in the order a, a, b, a. The two adjacent a tiles can share
    // a batch; the last a cannot join the first batch without breaking the drawing order.
    for (const char* name : {"a.png", "a.png", "b.png", "a.png"}) scene.addGraphic(std::make_shared<Image>(name), 0, 4 * x++, 0);
    scene.updateLists();
    scene.render();
    const auto& batches = scene.sprite->graphics().batches();
    ASSERT_EQ(batches.size(), 3u);
    auto a = AtlasData::getAtlasDataByName("a.png"), b = AtlasData::getAtlasDataByName("b.png");
    EXPECT_EQ(batches[0].texture, a->tilesheet().image());
    // Each tile takes 6 vertices, two triangles, so two tiles give 12.
    EXPECT_EQ(batches[0].vertices.size(), 12u) << "A's two tiles in one batch";
    EXPECT_EQ(batches[1].texture, b->tilesheet().image());
    EXPECT_EQ(batches[2].texture, a->tilesheet().image());
    EXPECT_EQ(batches[2].vertices.size(), 6u);
    EXPECT_EQ(AtlasData::get_active(), nullptr) << "the pass ends by drawing the last batch";

    // Puts a fill into the sprite's graphics outside any pass. The empty render below must clear
    // it.
    AtlasData::startScene(scene);
    scene.sprite->graphics().beginFill(0xFFFFFF);
    scene.sprite->graphics().drawRect(0, 0, 2, 2);
    scene.removeAll();
    scene.updateLists();
    scene.render();
    EXPECT_TRUE(scene.sprite->graphics().batches().empty()) << "nothing of an earlier frame stays";
}

TEST_F(SceneRenderTest, AHeadlessFrameDrawsTexturesAABAInThreeCalls) {
    addAsset("a.png", 4, 4, 0xFFFF0000);
    addAsset("b.png", 4, 4, 0xFF0000FF);
    platform::Headless::start(64, 16, nullptr);
    auto engine = std::make_shared<Engine>(64, 16, 60, false, RenderMode::HARDWARE);
    engine->attach();
    auto scene = std::make_shared<Scene>();
    int x = 0;
    for (const char* name : {"a.png", "a.png", "b.png", "a.png"}) {
        auto image = std::make_shared<Image>(name);
        // Without smoothing, pixels inside each 4-pixel tile keep the asset colour exactly.
        image->smooth = false;
        scene->addGraphic(image, 0, 8 * x++, 4);
    }
    engine->set_scene(scene);
    platform::Headless::step(2);
    // Four tiles in the order a, a, b, a need three texture changes, so three draw calls.
    EXPECT_EQ(platform::Headless::lastFrameDrawCalls(), 3);
    auto frame = platform::Headless::capture();
    // Tiles start at x = 0, 8, 16 and 24, at y = 4. So (1,5) lies in the first a, (17,5) in b, and
    // (25,5) in the last a.
    EXPECT_EQ(frame->getPixel32(1, 5), 0xFFFF0000u);
    EXPECT_EQ(frame->getPixel32(17, 5), 0xFF0000FFu);
    EXPECT_EQ(frame->getPixel32(25, 5), 0xFFFF0000u);
    // Releases the engine before shutting down the headless platform it was attached to.
    engine.reset();
    platform::Headless::shutdown();
}

TEST_F(SceneRenderTest, MousePositionInSceneCoordinatesIsTruncated) {
    platform::Headless::start(64, 64, nullptr);
    QRW::screen = std::make_shared<Screen>();
    Scene scene;
    struct Case {
        double camera, mouse;
        int expected;
    };
    // The scene coordinate is camera plus mouse, truncated toward zero. 100 + 20 = 120. -0.5 + 0 =
    // -0.5, which gives 0, where flooring would give -1. -2.5 + 1 = -1.5, which gives -1.
    for (Case c : {Case{100.0, 20, 120}, Case{-0.5, 0, 0}, Case{-2.5, 1, -1}}) {
        platform::Headless::mouseMove(c.mouse, c.mouse);
        // Steps once so the moved mouse position is read before the scene is asked.
        platform::Headless::step();
        scene.camera->x = scene.camera->y = c.camera;
        EXPECT_EQ(scene.get_mouseX(), c.expected) << "camera " << c.camera << " mouse " << c.mouse;
        EXPECT_EQ(scene.get_mouseY(), c.expected);
    }
    platform::Headless::shutdown();
}

} // namespace
