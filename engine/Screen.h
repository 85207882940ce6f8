// The engine's view of the window: the offset, origin, scale and rotation that map the logical game area
// onto the window, the background colour, the mouse in logical coordinates, a timed shake and, in the
// BUFFER render mode, the two bitmaps that software-drawn graphics are blitted into. The engine makes the
// one screen (QRW::screen), resizes it when the window or a scale changes and updates it every step.
#pragma once

#include "engine/PropertyAccess.h"
#include "platform/BitmapData.h"
#include "platform/BitmapFilter.h"
#include "platform/DisplayObject.h"
#include "platform/Geom.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quarrow {

class Image;

class Screen : public PropertyAccess {
public:
    /// Every value at its default, then init().
    Screen();
    ~Screen() override = default;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    /// Set whenever a scale changes; cleared by resize.
    bool needsResize = false;
    /// Logical width, taken from QRW::width by resize.
    int width = 0;
    /// Logical height, taken from QRW::height by resize.
    int height = 0;

    /// Resets position, origin, angle and scale and puts the display object on or off the display list.
    virtual void init();
    /// Removes a buffer bitmap from the display object and disposes its pixels.
    virtual void disposeBitmap(const std::shared_ptr<platform::Bitmap>& bitmap);
    /// Takes the logical size; in BUFFER mode rebuilds the two buffers.
    virtual void resize();
    /// BUFFER mode: draws into the other buffer from now on.
    virtual void swap();
    /// Fills the current buffer with the stage colour, opaque.
    virtual void refresh();
    /// BUFFER mode: shows the buffer drawn last and hides the other one.
    virtual void redraw();
    /// Gives the screen's display object these filters (replacing any it had); the platform applies them
    /// whenever it draws that object, which it does in BUFFER mode.
    virtual void addFilter(const std::vector<std::shared_ptr<platform::BitmapFilter>>& filters);
    /// Rebuilds the transformation from scale, rotation, origin and offset.
    virtual void updateTransformation();
    /// One shake step (once per engine update).
    virtual void update();

    /// The stage's background colour.
    virtual int get_color() const;
    /// Sets the stage's background colour; returns value.
    virtual int set_color(int value);
    /// Horizontal offset in window pixels.
    int get_x() const { return _x; }
    /// Moves the screen (and the engine's display object) horizontally; returns the offset.
    virtual int set_x(int value);
    /// Vertical offset in window pixels.
    int get_y() const { return _y; }
    /// Moves the screen (and the engine's display object) vertically; returns the offset.
    virtual int set_y(int value);
    /// Pivot of scaling and rotation, x.
    int get_originX() const { return _originX; }
    /// Sets the pivot's x; returns it.
    virtual int set_originX(int value);
    /// Pivot of scaling and rotation, y.
    int get_originY() const { return _originY; }
    /// Sets the pivot's y; returns it.
    virtual int set_originY(int value);
    /// Horizontal scale.
    double get_scaleX() const { return _scaleX; }
    /// Sets the horizontal scale (marks the screen for resizing); returns it.
    virtual double set_scaleX(double value);
    /// Vertical scale.
    double get_scaleY() const { return _scaleY; }
    /// Sets the vertical scale (marks the screen for resizing); returns it.
    virtual double set_scaleY(double value);
    /// Uniform scale applied on top of both.
    double get_scale() const { return _scale; }
    /// Sets the uniform scale (marks the screen for resizing); returns it.
    virtual double set_scale(double value);
    /// scaleX × scale.
    double get_fullScaleX() const { return _fullScaleX; }
    /// scaleY × scale.
    double get_fullScaleY() const { return _fullScaleY; }
    /// Rotation in degrees.
    virtual double get_angle() const;
    /// Sets the rotation in degrees; returns the angle.
    virtual double set_angle(double value);
    /// BUFFER: smoothing of the buffers (false before the first resize); HARDWARE: Atlas::smooth.
    virtual bool get_smoothing() const;
    /// BUFFER: sets smoothing of both buffers; HARDWARE: sets Atlas::smooth; returns value.
    virtual bool set_smoothing(bool value);
    /// Mouse x in logical coordinates (truncated).
    virtual int get_mouseX() const;
    /// Mouse y in logical coordinates (truncated).
    virtual int get_mouseY() const;
    /// BUFFER: an image of a copy of the current buffer. Throws in HARDWARE mode (and before the first
    /// resize, when there is no buffer to copy).
    virtual std::shared_ptr<Image> capture();
    /// Shakes for duration seconds (the longer of this and what is left) with magnitude (replaced).
    virtual void shake(int magnitude = 4, double duration = 1);
    /// Ends the shake; the offsets go at the next update.
    virtual void shakeStop();

    /// The display object that carries the transformation and, in BUFFER mode, the buffers.
    const std::shared_ptr<platform::Sprite>& sprite() const { return _sprite; }
    /// The transformation last given to the display object.
    const platform::Matrix& matrix() const { return _matrix; }

    std::optional<double> getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, double value) override;
    /// The names a screen answers to: x, y, originX, originY, scaleX, scaleY, scale, angle, color and
    /// the read-only fullScaleX, fullScaleY, width, height, mouseX, mouseY.
    static const PropertyTable<Screen>& properties();

protected:
    std::shared_ptr<platform::Sprite> _sprite;               ///< carries the transformation
    std::vector<std::shared_ptr<platform::Bitmap>> _bitmap;  ///< the two buffers (BUFFER mode)
    int _current = 0;                                        ///< index of the buffer being drawn into
    platform::Matrix _matrix;                                ///< the transformation
    double _angle = 0;                                       ///< rotation in radians (degrees × π / −180)
    double _shakeTime = 0;                                   ///< seconds of shake left
    int _shakeMagnitude = 0;                                 ///< largest shake offset
    int _shakeX = 0;                                         ///< horizontal shake offset now applied
    int _shakeY = 0;                                         ///< vertical shake offset now applied

private:
    int _x = 0;
    int _y = 0;
    int _originX = 0;
    int _originY = 0;
    double _scaleX = 1;
    double _scaleY = 1;
    double _scale = 1;
    double _fullScaleX = 1;
    double _fullScaleY = 1;
};

} // namespace quarrow
