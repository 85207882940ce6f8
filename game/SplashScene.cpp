#include "game/SplashScene.h"

#include "engine/Engine.h"
#include "engine/QRW.h"
#include "engine/Screen.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Text.h"
#include "engine/tweens/VarTween.h"
#include "engine/utils/Data.h"
#include "engine/utils/Ease.h"
#include "game/Leaderboard.h"
#include "game/MainScene.h"
#include "game/SceneTexts.h"
#include "game/StoredValues.h"
#include "game/Theme.h"
#include "platform/Assets.h"
#include "platform/Stage.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tessolin {

using quarrow::QRW;

namespace {
constexpr const char* SPLASH_PICTURE = "splash.png";
// When the texts are first drawn ahead, in seconds: once the renderer has made the pictures' textures
// (a few a frame, as their texels come), so that no frame does both. Time, not frames: a slow machine
// has fewer frames for the same work, and the texts must still be ready by the hand-over.
constexpr double FIRST_TEXT_TIME = 1;
} // namespace

SplashScene::SplashScene() {
    quarrow::Data::load("save");
    // The title reads it with the same rule, so the two can never show different palettes.
    Theme::palette = stored::palette();
    Theme::updatePalette();
    splash = std::make_shared<quarrow::Image>(Theme::graphic(SPLASH_PICTURE));
    addGraphic(splash);
    splash->set_alpha(0);
    splashFadeTween = std::make_shared<quarrow::VarTween>();
    addTween(splashFadeTween);
    splashFadeTween->tween(splash, "alpha", 1, 0.6, quarrow::Ease::cubeIn);
    int background = Theme::dark ? Theme::bgColor : Theme::numberColor;
    if (QRW::screen) QRW::screen->set_color(background);
    splash->set_color(Theme::dark ? Theme::highlightColor : Theme::bgColor);
}

void SplashScene::begin() {
    splash->centerOrigin();
    splash->set_x(0.5 * QRW::width);
    splash->set_y(0.5 * Theme::screenHeight);
    connectToGameCenter();
}

void SplashScene::prepareGamePictures() {
    // Every picture of the scale's folder but the splash's own, which is drawn now; in name order, so
    // that every start readies them alike.
    const std::string folder = Theme::graphic("");
    std::vector<std::string> ids = platform::Assets::list(platform::AssetType::IMAGE);
    std::sort(ids.begin(), ids.end());
    for (const std::string& id : ids) {
        if (id.starts_with(folder) && id != Theme::graphic(SPLASH_PICTURE))
            quarrow::Image::prepare(id, Theme::drawnSmoothed(id.substr(folder.size())) &&
                                            quarrow::Image::smoothByDefault());
    }
}

void SplashScene::connectToGameCenter() {
    _authSuccess = Leaderboard::current().addEventListener(GameCenterEvent::AUTH_SUCCESS,
                                                [this](platform::Event& e) { onGC_authSuccess(e); });
    _authFailure = Leaderboard::current().addEventListener(GameCenterEvent::AUTH_FAILURE,
                                                [this](platform::Event& e) { onGC_authFailure(e); });
    Leaderboard::current().authenticate();
}

void SplashScene::onGC_authSuccess(platform::Event&) {}

void SplashScene::onGC_authFailure(platform::Event&) {}

void SplashScene::update() {
    Scene::update();
    if (QRW::stage && QRW::stage->stageHeight() == 960 && QRW::screen)
        QRW::screen->set_y(-(Theme::bannerHeight - 16));
    // Asked for after the first frame, which it would hold back a few milliseconds.
    if (++_frames == 2) {
        prepareGamePictures();
        _textMakers = MainScene::textMakers();
        _sharedTextMakers = scenetexts::digitsToShare();
    } else if (timer >= FIRST_TEXT_TIME && !_handedOver && _frames % 2 == 0) {
        // The texts the scene lays out first come first; then the pieces' numbers, which it shares. One
        // every other frame: the renderer makes each one's texture in the frame after.
        if (_textsMade < _textMakers.size())
            quarrow::Text::keepPicture(_textMakers[_textsMade++]);
        else if (_sharedTextsMade < _sharedTextMakers.size())
            quarrow::Text::sharePicture(_sharedTextMakers[_sharedTextsMade++]);
    }
    timer += QRW::elapsed;
    // The switch takes effect at the engine's next update; one request is enough.
    if (timer > DURATION && !_handedOver && QRW::engine) {
        _handedOver = true;
        auto game = std::make_shared<MainScene>();
        game->storeLoaded = true; // loaded as the splash was made; nothing has written it since
        QRW::set_scene(game);
    }
}

void SplashScene::end() {
    Scene::end();
    Leaderboard::current().removeEventListener(GameCenterEvent::AUTH_SUCCESS, _authSuccess);
    Leaderboard::current().removeEventListener(GameCenterEvent::AUTH_FAILURE, _authFailure);
}

} // namespace tessolin
