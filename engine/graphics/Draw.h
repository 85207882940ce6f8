// Immediate drawing: lines, shapes, graphics and text drawn at once into the current target. The engine
// prepares it at start-up and resets its target before every render.
#pragma once

namespace quarrow {

class Draw {
public:
    Draw() = delete;

    /// Prepares the drawing helpers (called once by the engine at start-up).
    static void init();
    /// Points the drawing target back at the screen (called before every render).
    static void resetTarget();
};

} // namespace quarrow
