// One finger on the screen, as Input keeps it from its "touchBegin" until the step after its "touchEnd":
// where it is and where it began in screen coordinates, how long it has lasted in step time, and whether
// it has lifted. The gesture recogniser and game code read these records; Input alone writes them.
#pragma once

namespace quarrow {

class Touch {
public:
    /// A touch that has just begun at (x, y) with the platform's touch-point id.
    Touch(double x, double y, int id);
    virtual ~Touch() = default;

    /// The position in the current scene's world: x plus the camera's x.
    virtual double get_sceneX() const;
    /// The position in the current scene's world: y plus the camera's y.
    virtual double get_sceneY() const;
    /// True until a step with some elapsed time has passed since the touch began (time is 0).
    virtual bool get_pressed() const;
    /// Counts the current step's elapsed seconds (QRW::elapsed) into time.
    virtual void update();

    /// The platform's touch-point id.
    int id;
    /// Current position in screen coordinates.
    double x;
    /// Current position in screen coordinates.
    double y;
    /// Where the touch began; never changes.
    double startX;
    /// Where the touch began; never changes.
    double startY;
    /// Seconds of step time the touch has existed.
    double time = 0;
    /// The finger has lifted.
    bool released = false;
};

} // namespace quarrow
