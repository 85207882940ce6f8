// Immediate drawing: lines, shapes, hitboxes, graphics and text drawn at once, outside the entity lists,
// showing in the current frame only. In BUFFER mode pixels go straight into the target bitmap (the
// screen buffer unless setTarget chose another) and vector shapes are drawn on the engine's scratch
// sprite and transferred into it. In HARDWARE mode shapes accumulate on an overlay sprite above the
// engine's display, cleared at every resetTarget, and graphics queue their tiles like any other.
#pragma once

#include "engine/graphics/Text.h"
#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/Geom.h"
#include "platform/Graphics.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quarrow {

class Entity;
class Graphic;

class Draw {
public:
    Draw() = delete;

    /// Blend mode of the transfer of vector shapes into the target (BUFFER); also turns rectangle
    /// fills from pixel fills into vector fills. None after each resetTarget.
    static inline std::optional<platform::BlendMode> blend;

    /// Prepares the drawing surface: HARDWARE puts the overlay sprite on top of the stage (again on
    /// top, not a second one, when called twice); BUFFER draws vectors on QRW::sprite.
    static void init();
    /// Back to the screen buffer, the engine camera and no blend mode; clears the vector drawing.
    static void resetTarget();
    /// Back to start-up: no overlay until the next init, then as resetTarget (quarrow::resetGlobals).
    static void reset();
    /// Draws into target with camera (none: the origin) and blend until the next resetTarget.
    static void setTarget(std::shared_ptr<platform::BitmapData> target,
                          std::shared_ptr<platform::Point> camera = nullptr,
                          std::optional<platform::BlendMode> blend = std::nullopt);
    /// Transfers the scratch sprite's vector drawing into the target.
    static void drawToScreen();

    /// BUFFER: a one-pixel line of opaque pixels; HARDWARE: linePlus with alpha 1 and thickness 1.
    static void line(int x1, int y1, int x2, int y2, std::uint32_t color = 0xFFFFFF);
    /// A vector line.
    static void linePlus(int x1, int y1, int x2, int y2, std::uint32_t color = 0xFF000000, double alpha = 1,
                         double thick = 1);
    /// A filled rectangle (opaque pixels when alpha is 1 and no blend mode is set).
    static void rect(int x, int y, int width, int height, std::uint32_t color = 0xFFFFFF, double alpha = 1);
    /// A vector rectangle, filled or outlined.
    static void rectPlus(double x, double y, double width, double height, std::uint32_t color = 0xFFFFFF,
                         double alpha = 1, bool fill = true, double thick = 1);
    /// BUFFER: a one-pixel circle outline of opaque pixels; HARDWARE: an outlined circlePlus.
    static void circle(int x, int y, int radius, std::uint32_t color = 0xFFFFFF);
    /// A vector circle, filled or outlined.
    static void circlePlus(int x, int y, double radius, std::uint32_t color = 0xFFFFFF, double alpha = 1,
                           bool fill = true, int thick = 1);
    /// The entity's hitbox, outlined or filled (always filled in HARDWARE).
    static void hitbox(const std::shared_ptr<Entity>& e, bool outline = true, std::uint32_t color = 0xFFFFFF,
                       double alpha = 1);
    /// A quadratic curve from (x1, y1) to (x3, y3) with control point (x2, y2).
    static void curve(int x1, int y1, int x2, int y2, int x3, int y3, double thick = 1,
                      std::uint32_t color = 0, double alpha = 1);
    /// Draws a visible graphic at (x, y) (relative graphics only) with the engine camera.
    static void graphic(const std::shared_ptr<Graphic>& g, int x = 0, int y = 0, int layer = 0);
    /// Draws a visible entity's graphic at (x, y), plus the entity's position when asked.
    static void entity(const std::shared_ptr<Entity>& e, int x = 0, int y = 0,
                       bool addEntityPosition = false);
    /// Draws a new text in software into the target; nothing without a target.
    static void text(const std::string& text, double x = 0, double y = 0, TextOptions* options = nullptr);

    /// The bitmap BUFFER drawing goes into (null when there is none).
    static const std::shared_ptr<platform::BitmapData>& get_target() { return _target; }
    /// The HARDWARE overlay, once init made it.
    static const std::shared_ptr<platform::Sprite>& get_overlay() { return _overlay; }

private:
    static bool bufferMode();
    static platform::Point camera();
    /// What a shape leaves open on the HARDWARE overlay for closeShape to end.
    enum class Left { Line, Fill, Nothing };
    /// The vector surface for one shape, cleared first in BUFFER mode; null when there is nothing to draw
    /// on (BUFFER without a target, or before init).
    static platform::Graphics* openShape();
    /// Shows the shape drawn on g: BUFFER transfers it into the target, HARDWARE ends what it left open.
    static void closeShape(platform::Graphics& g, Left left);

    static inline std::shared_ptr<platform::BitmapData> _target;
    static inline std::shared_ptr<platform::Point> _camera;
    static inline platform::Graphics* _graphics = nullptr;
    static inline std::shared_ptr<platform::Sprite> _overlay;
};

} // namespace quarrow
