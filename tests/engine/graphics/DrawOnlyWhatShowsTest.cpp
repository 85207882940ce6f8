// Hardware drawing spends nothing on what cannot show: a graphic at alpha 0, scaled to nothing or wholly
// off the stage queues no tile.
#include "GraphicsTestSupport.h"

#include "engine/Engine.h"
#include "engine/graphics/Image.h"
#include "platform/Headless.h"

#include <functional>

using namespace quarrow;
using gfxtest::GraphicsTest;
using platform::BitmapData;

namespace {

class DrawOnlyWhatShows : public GraphicsTest {
protected:
    void TearDown() override {
        engine.reset();
        platform::Headless::shutdown();
        GraphicsTest::TearDown();
    }
    void start() {
        platform::Headless::start(80, 60, nullptr, 60, 0x000000);
        engine = std::make_shared<Engine>(80, 60, 60, false, RenderMode::HARDWARE);
        engine->attach();
    }
    /// A frame of a scene holding only graphic at (x, y).
    std::shared_ptr<BitmapData> frameOf(const std::shared_ptr<Graphic>& graphic, double x, double y) {
        auto scene = std::make_shared<Scene>();
        scene->addGraphic(graphic, 0, x, y);
        engine->set_scene(scene);
        platform::Headless::step(2);
        return platform::Headless::capture()->clone();
    }

    std::shared_ptr<Engine> engine;
};

TEST_F(DrawOnlyWhatShows, GraphicsThatCannotShowQueueNoTile) {
    start();
    struct Case {
        const char* what;
        double x, y;
        std::function<void(Image&)> set;
        int triangles;
    };
    const Case cases[] = {
        {"on the stage", 10, 10, [](Image&) {}, 2},
        {"partly on the stage", -10, -5, [](Image&) {}, 2},
        {"at alpha 0", 10, 10, [](Image& i) { i.set_alpha(0); }, 0},
        {"right of the stage", 80, 10, [](Image&) {}, 0},
        {"above the stage", 10, -20, [](Image&) {}, 0},
        {"turned off the stage", -30, 10, [](Image& i) { i.angle = 180; }, 0},
        {"turned onto the stage", 90, 10, [](Image& i) { i.angle = 180; }, 2},
        {"scaled to nothing", 10, 10, [](Image& i) { i.set_scale(0); }, 0},
    };
    for (const Case& c : cases) {
        auto image =
            std::make_shared<Image>(ImageType(std::make_shared<BitmapData>(20, 20, true, 0xFFFFFFFF)));
        c.set(*image);
        frameOf(image, c.x, c.y);
        EXPECT_EQ(platform::Headless::lastFrameStats().triangles, c.triangles) << c.what;
    }
}

} // namespace
