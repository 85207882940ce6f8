#include "app/ApplicationMain.h"

#include "app/DefaultAssetLibrary.h"
#include "app/GameCenter.h"
#include "app/Main.h"
#include "engine/Globals.h"
#include "game/Game.h"
#include "platform/Lib.h"
#include "platform/Stage.h"

#include <filesystem>
#include <system_error>

namespace tessolin {

int ApplicationMain::main(const std::vector<std::string>& args) {
    _args = args;
    platform::Lib::setPackage(COMPANY, FILE, PACKAGE, VERSION);
    int status = platform::Lib::create(onWindowReady, WINDOW_WIDTH, WINDOW_HEIGHT, FRAME_RATE, BACKGROUND, FLAGS, TITLE);
    // The window is closed. Statics still hold the console, the asset catalogue with its timer, the
    // game's sounds and sparkles; they go now, while every static they reach is alive, rather than in
    // static destruction, whose order no one controls.
    quarrow::resetGlobals();
    resetApplication();
    return status;
}

void ApplicationMain::onWindowReady() {
    if (platform::Stage* stage = platform::Lib::stage()) {
        stage->align = platform::StageAlign::TOP_LEFT;
        stage->scaleMode = platform::StageScaleMode::NO_SCALE;
    }
    // The manifest is looked up relative to the working directory, so a start from elsewhere still finds
    // the one beside the executable. Failing that, start-up goes on where it is.
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) std::filesystem::current_path(executable.parent_path(), error);
    DefaultAssetLibrary::install(_args);
    Main::main();
}

void resetApplication() {
    DefaultAssetLibrary::resetLoads();
    resetGame();
    GameCenter::reset();
    ApplicationMain::_args.clear();
}

} // namespace tessolin
