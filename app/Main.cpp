#include "app/Main.h"

#include "app/GameCenter.h"
#include "engine/QRW.h"
#include "platform/Stage.h"

namespace tessolin {

using quarrow::QRW;

Main::Main(int width, int height, double frameRate, bool fixed, quarrow::RenderMode renderMode)
    : Engine(width, height, frameRate, fixed, renderMode) {}

std::shared_ptr<Main> Main::main() {
    auto engine = std::make_shared<Main>(WIDTH, HEIGHT);
    engine->attach();
    return engine;
}

void Main::init() {
    if (QRW::stage) QRW::resize(QRW::stage->stageWidth(), QRW::stage->stageHeight());
    // Before the game starts: the splash scene signs in as soon as it is made.
    GameCenter::registerWithGame();
    Game::start(QRW::height);
}

} // namespace tessolin
