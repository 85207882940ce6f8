// The test builds' watch on textures (platform/TextureGuard.h), shown to catch a texture of every kind
// the renderer keeps used after it was destroyed: each is destroyed behind the renderer's back, as the
// fault it guards against would, and the next frame's use of it and the renderer's own destruction of
// it are both reported, and neither reaches SDL.
#include "platform/TextureGuard.h"
#include "platform/BitmapData.h"
#include "platform/BitmapFilter.h"
#include "platform/DisplayObject.h"
#include "platform/Headless.h"
#include "platform/Lib.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace platform;

namespace {

// What the guard reports while it lives, instead of failing the test; then the test main's report again.
class Reports {
public:
    Reports()
        : _previous(textureGuard::onFault([this](const std::string& what) { _seen.push_back(what); })) {}
    ~Reports() { textureGuard::onFault(_previous); }
    Reports(const Reports&) = delete;
    Reports& operator=(const Reports&) = delete;

    /// The reports since the last take, which forgets them.
    std::vector<std::string> take() { return std::exchange(_seen, {}); }

private:
    std::vector<std::string> _seen;
    std::function<void(const std::string&)> _previous;
};

bool anyMentions(const std::vector<std::string>& reports, const std::string& text) {
    for (const std::string& report : reports)
        if (report.find(text) != std::string::npos) return true;
    return false;
}

constexpr std::uint32_t BACKGROUND = 0x000000;

// Red and blue side by side: a texture of its own, and mirrored, a tile the software renderer resamples.
std::shared_ptr<Bitmap> twoColours() {
    auto data = std::make_shared<BitmapData>(2, 1, true, 0xFFFF0000);
    data->setPixel32(1, 0, 0xFF0000FF);
    return std::make_shared<Bitmap>(data);
}

TEST(TextureGuard, CatchesEveryKindOfTextureTheRendererKeepsUsedAfterItWasDestroyed) {
    struct Case {
        const char* kind;
        std::function<void(Sprite&)> show; // puts something drawn from that kind of texture at (10, 10)
        const char* use;                   // the SDL call that is given it
        std::size_t textureBytes;          // the frame's, which shows the textures it was drawn from
    };
    const Case cases[] = {
        {"a picture's texture", [](Sprite& sprite) { sprite.addChild(twoColours()); },
         "SDL_RenderGeometryRaw", 8},
        {"the white texture of opaque white pictures",
         [](Sprite& sprite) {
             // Shown half transparent: the software renderer fills an opaque upright one without it.
             auto white = std::make_shared<Bitmap>(std::make_shared<BitmapData>(4, 4, true, 0xFFFFFFFF));
             white->alpha = 0.5;
             sprite.addChild(white);
         },
         "SDL_RenderGeometryRaw", 0}, // counted in no bytes
        {"the texture of resampled tiles",
         [](Sprite& sprite) {
             auto mirrored = twoColours();
             mirrored->scaleX = -1;
             mirrored->x = 2;
             sprite.addChild(mirrored);
         },
         "SDL_RenderCopy", 8}, // the picture's; the resampled tile's copy counts in none
        {"a filter's canvas",
         [](Sprite& sprite) {
             sprite.addChild(twoColours());
             sprite.filters = {std::make_shared<ColorMatrixFilter>(ColorMatrixFilter::IDENTITY)};
         },
         "SDL_SetRenderTarget", 16}, // the picture's and the filtered picture's; the canvas counts in none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Reports reports;
        const std::size_t mark = textureGuard::made();
        std::shared_ptr<Sprite> sprite;
        Headless::start(
            32, 32,
            [&] {
                sprite = std::make_shared<Sprite>();
                sprite->x = sprite->y = 10;
                Lib::current()->addChild(sprite);
                c.show(*sprite);
            },
            60, BACKGROUND);
        Headless::step();
        auto drawn = Headless::capture();
        ASSERT_NE(drawn->getPixel(10, 10) & 0xFFFFFF, BACKGROUND) << "drawn while its textures live";
        EXPECT_EQ(reports.take(), std::vector<std::string>{});
        EXPECT_EQ(Headless::lastFrameStats().textureBytes, c.textureBytes);

        EXPECT_GT(textureGuard::destroyMadeSince(mark), 0u) << "the textures of the frame";
        sprite->y = 11; // a frame that must be drawn again
        Headless::step();
        Headless::capture();
        const std::vector<std::string> used = reports.take();
        EXPECT_TRUE(
            anyMentions(used, c.use + std::string(" was given a texture used after it was destroyed")))
            << testing::PrintToString(used);

        Headless::shutdown();
        EXPECT_TRUE(anyMentions(reports.take(), "SDL_DestroyTexture was given a texture destroyed before"))
            << "the renderer's own destruction of it";
    }
}

} // namespace
