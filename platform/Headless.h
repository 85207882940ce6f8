// The headless harness for tests and tools: a stage without a window (SDL's dummy video driver and
// software renderer), driven frame by frame on the test clock, with injected input and the frame
// readable as pixels.
#pragma once

#include "platform/BitmapData.h"
#include "platform/FrameStats.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Headless {
public:
    /// Creates the stage at width × height, switches to the test clock at 0 and calls onReady, as
    /// Lib::create would. A previous headless stage is shut down first.
    static void start(int width, int height, const std::function<void()>& onReady, double frameRate = 60,
                      std::uint32_t background = 0x333333);
    /// Runs frames: each advances the clock by stepMs (default 1000 / frameRate), services timers,
    /// delivers pending events and dispatches "enterFrame". The display list is rendered when a frame
    /// is read (capture, savePNG, lastFrameDrawCalls), or by every step once setRenderEveryStep is on.
    static void step(int frames = 1, double stepMs = -1);
    /// Makes every step draw its frame in full, even one that looks as the frame before (which the window
    /// loop and frames read on demand do not draw again): for measuring the cost of drawing. Off by
    /// default; kept across start and shutdown, until reset.
    static void setRenderEveryStep(bool on);
    /// Whether lastFrameStats sums the area covered (see FrameStats::coveredArea), which costs time on
    /// every triangle; on by default; kept across start and shutdown, until reset.
    static void setCoverageCounted(bool on);
    /// Makes the stage's renderer take side as the largest side of a texture it can make, as on a
    /// graphics card (SDL's software renderer has no limit); 0 for none. Until shutdown.
    static void setLargestTexture(int side);

    static void mouseMove(double x, double y);
    static void mouseDown(double x, double y, int button = 1);
    static void mouseUp(double x, double y, int button = 1);
    /// A press and release at one point within the same frame.
    static void click(double x, double y);
    static void mouseWheel(double x, double y, int delta);
    static void keyDown(int keyCode, int charCode = 0);
    static void keyUp(int keyCode, int charCode = 0);
    /// Focus gained ("activate") or lost ("deactivate", after releasing held keys and buttons).
    static void focus(bool gained);
    /// Asks the window to take a new size; "resize" follows.
    static void resizeWindow(int width, int height);

    /// Gives the stage a touch screen or takes it away (Multitouch::supportsTouchEvents); a stage starts
    /// without one, as the desktop does. Input reads it when it is enabled.
    static void touchScreen(bool present);
    /// A finger touching down at (x, y) in window pixels; id is its touch-point id until it lifts.
    static void touchBegin(int id, double x, double y);
    /// The finger id moving to (x, y).
    static void touchMove(int id, double x, double y);
    /// The finger id lifting at (x, y).
    static void touchEnd(int id, double x, double y);

    /// Controller device plugged in, its axes resting at these values (-1 to 1).
    static void joystickAdded(int device, const std::vector<double>& axes = {});
    /// Controller device pulled out: what it held is let go first.
    static void joystickRemoved(int device);
    /// Axis axis of controller device moving to value (-1 to 1).
    static void joystickAxis(int device, int axis, double value);
    /// Button button of controller device going down.
    static void joystickButtonDown(int device, int button);
    /// Button button of controller device coming up.
    static void joystickButtonUp(int device, int button);
    /// Hat hat of controller device pushed to (x, y), each -1, 0 or 1 (y -1 is up).
    static void joystickHat(int device, int hat, double x, double y);
    /// Ball ball of controller device rolling by (dx, dy).
    static void joystickBall(int device, int ball, double dx, double dy);

    /// The frame the last step left (rendered now unless it was already).
    static std::shared_ptr<BitmapData> capture();
    static bool savePNG(const std::string& path);
    /// Counts the draw calls of the frame the last step left (batches handed to the renderer).
    static int lastFrameDrawCalls();
    /// Draw calls, triangles and covered area of the last rendered frame.
    static FrameStats lastFrameStats();

    /// Tears the stage down so that another test can start afresh.
    static void shutdown();
    /// Tears the stage down and puts back the choices kept across starts (setRenderEveryStep,
    /// setCoverageCounted) as at program start (platform::resetGlobals).
    static void reset();
    /// True from start until shutdown or until the loop was asked to end (Lib::exit, an uncaught error).
    static bool running();
    /// The status the loop was asked to end with, if it was.
    static std::optional<int> exitStatus();
};

} // namespace platform
