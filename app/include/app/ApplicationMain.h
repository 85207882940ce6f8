// The program's entry and its one shell-wide reset. main.cpp hands the arguments to
// ApplicationMain::main, which names the package, opens the window and, when the window is ready,
// registers the asset catalogue and starts the game's engine; the frame loop then runs until the window
// closes. resetApplication puts the game's and the shell's statics back as they were at the start.
#pragma once

#include "platform/Lib.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessolin {

/// The program's start: names the application, opens its window and, once the stage exists, prepares
/// the stage, the working directory and the asset catalogue and starts the game's engine.
class ApplicationMain {
public:
    ApplicationMain() = delete;

    /// Company: with FILE, names the folder of the stored files.
    static constexpr const char* COMPANY = "Quenbrook";
    /// The main class's name.
    static constexpr const char* FILE = "Main";
    /// Package identifier.
    static constexpr const char* PACKAGE = "com.quenbrook.tessolin";
    /// Version.
    static constexpr const char* VERSION = "1.0.0";
    /// Window width in pixels.
    static constexpr int WINDOW_WIDTH = 320;
    /// Window height in pixels.
    static constexpr int WINDOW_HEIGHT = 568;
    /// Frames per second.
    static constexpr double FRAME_RATE = 60.0;
    /// Window background, 0xRRGGBB.
    static constexpr std::uint32_t BACKGROUND = 0x333333;
    /// Window flags: shaders allowed, hardware rendering, vertical sync, and nothing else.
    static constexpr int FLAGS =
        platform::WindowFlags::ALLOW_SHADERS | platform::WindowFlags::HARDWARE | platform::WindowFlags::VSYNC;
    /// Window title.
    static constexpr const char* TITLE = "Tessolin";

    /// Runs the program with its arguments (those after its name); returns the exit status: 0 after a
    /// normal close, 1 after an error escaped the frame loop, -1 (255 to the shell) after an error before
    /// the loop ran, which is shown in a message box captioned "Error" where a display exists.
    static int main(const std::vector<std::string>& args = {});
    /// The window's start callback: stage alignment and scaling, the executable's folder as working
    /// directory (an error there is ignored), the asset catalogue as library "default", then Main::main.
    static void onWindowReady();

private:
    friend void resetApplication();
    static inline std::vector<std::string> _args;
};

/// Every static of the game (resetGame) and of the application shell back to its start-up value: the
/// leaderboard bridge and the program's arguments. After quarrow::resetGlobals, it completes the one
/// reset that app and game tests call between cases and that the program calls as it ends.
void resetApplication();

} // namespace tessolin
