#include "game/SplashScene.h"

#include "app/GameCenter.h"
#include "app/Main.h"
#include "engine/Engine.h"
#include "engine/QRW.h"
#include "engine/Screen.h"
#include "engine/graphics/Image.h"
#include "engine/tweens/VarTween.h"
#include "engine/utils/Data.h"
#include "engine/utils/Ease.h"
#include "game/MainScene.h"
#include "game/StoredValues.h"
#include "platform/Stage.h"

namespace tessolin {

using quarrow::QRW;

SplashScene::SplashScene() {
    quarrow::Data::load("save");
    // The title reads it with the same rule, so the two can never show different palettes.
    Main::palette = stored::palette();
    Main::updatePalette();
    splash = std::make_shared<quarrow::Image>(Main::graphic("splash.png"));
    addGraphic(splash);
    splash->set_alpha(0);
    splashFadeTween = std::make_shared<quarrow::VarTween>();
    addTween(splashFadeTween);
    splashFadeTween->tween(splash, "alpha", 1, 0.6, quarrow::Ease::cubeIn);
    int background = Main::dark ? Main::bgColor : Main::numberColor;
    if (QRW::screen) QRW::screen->set_color(background);
    splash->set_color(Main::dark ? Main::highlightColor : Main::bgColor);
}

void SplashScene::begin() {
    splash->centerOrigin();
    splash->set_x(0.5 * QRW::width);
    splash->set_y(0.5 * Main::screenHeight);
    connectToGameCenter();
}

void SplashScene::connectToGameCenter() {
    _authSuccess = GameCenter::addEventListener(GameCenterEvent::AUTH_SUCCESS,
                                                [this](platform::Event& e) { onGC_authSuccess(e); });
    _authFailure = GameCenter::addEventListener(GameCenterEvent::AUTH_FAILURE,
                                                [this](platform::Event& e) { onGC_authFailure(e); });
    GameCenter::authenticate();
}

void SplashScene::onGC_authSuccess(platform::Event&) {}

void SplashScene::onGC_authFailure(platform::Event&) {}

void SplashScene::update() {
    Scene::update();
    if (QRW::stage && QRW::stage->stageHeight() == 960 && QRW::screen)
        QRW::screen->set_y(-(Main::bannerHeight - 16));
    timer += QRW::elapsed;
    // The switch takes effect at the engine's next update; one request is enough.
    if (timer > DURATION && !_handedOver && QRW::engine) {
        _handedOver = true;
        QRW::set_scene(std::make_shared<MainScene>());
    }
}

void SplashScene::end() {
    Scene::end();
    GameCenter::removeEventListener(GameCenterEvent::AUTH_SUCCESS, _authSuccess);
    GameCenter::removeEventListener(GameCenterEvent::AUTH_FAILURE, _authFailure);
}

} // namespace tessolin
