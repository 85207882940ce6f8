// The display list: display objects with position, scale, rotation, alpha and visibility, containers
// that own their children, sprites with vector drawing, and bitmaps. Objects join the stage through
// addChild and hear "addedToStage" synchronously when they do.
#pragma once

#include "platform/BitmapData.h"
#include "platform/BitmapFilter.h"
#include "platform/EventDispatcher.h"
#include "platform/Geom.h"
#include "platform/Graphics.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Stage;
class DisplayObjectContainer;

class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
public:
    DisplayObject() = default;
    ~DisplayObject() override = default;

    double x = 0;
    double y = 0;
    double scaleX = 1;
    double scaleY = 1;
    double rotation = 0; ///< degrees, clockwise on the y-down stage
    double alpha = 1;
    bool visible = true;
    std::string name;
    BlendMode blendMode = BlendMode::NORMAL;
    /// Applied in order to the object's drawn pixels (its content and children) before they are shown.
    std::vector<std::shared_ptr<BitmapFilter>> filters;

    /// The local transform made of x, y, scaleX, scaleY and rotation.
    Matrix getMatrix() const;
    /// Sets x, y, scaleX, scaleY and rotation from a matrix without skew.
    void setMatrix(const Matrix& m);
    /// The transform from local to stage coordinates (through every ancestor).
    Matrix concatenatedMatrix() const;
    Point localToGlobal(const Point& p) const;
    Point globalToLocal(const Point& p) const;
    /// The stage mouse position in local coordinates; works off the display list too, through this
    /// object's own transform.
    double mouseX() const;
    double mouseY() const;

    DisplayObjectContainer* parent() const { return _parent; }
    /// The stage when this object is on it, else null.
    Stage* stage() const { return _stage; }

    /// Dispatches through the display list: capture from the stage down, the target, then bubbling.
    bool dispatchEvent(Event& event) override;
    /// True when this object or one of its ancestors has a listener of type, in either phase: those
    /// are the objects a dispatch from here passes.
    bool willTrigger(const std::string& type) const override;

protected:
    friend class DisplayObjectContainer;
    /// Called when the object joins or leaves the stage; sends the stage events to the subtree.
    virtual void setStage(Stage* stage);
    /// Forgets the stage in this subtree without events (used when a container is destroyed).
    void forgetStage();
    DisplayObjectContainer* _parent = nullptr;
    Stage* _stage = nullptr;
};

class DisplayObjectContainer : public DisplayObject {
public:
    DisplayObjectContainer() = default;
    /// Detaches the children that outlive their container (no events: the subtree is leaving anyway).
    ~DisplayObjectContainer() override;
    /// Adds child on top (removing it from its previous parent). Returns child. Throws
    /// std::invalid_argument for a null child, or for this object or one of its ancestors.
    std::shared_ptr<DisplayObject> addChild(std::shared_ptr<DisplayObject> child);
    /// Adds child at index (clamped to 0…numChildren). Returns child.
    std::shared_ptr<DisplayObject> addChildAt(std::shared_ptr<DisplayObject> child, int index);
    /// Removes child when it is one of this container's; returns it, or null when it is not.
    std::shared_ptr<DisplayObject> removeChild(const DisplayObject* child);
    /// Removes the child at index; null when index is out of range.
    std::shared_ptr<DisplayObject> removeChildAt(int index);
    /// True when child is this object or one of its descendants.
    bool contains(const DisplayObject* child) const;
    int numChildren() const { return static_cast<int>(_children.size()); }
    /// The child at index; null when index is out of range.
    std::shared_ptr<DisplayObject> getChildAt(int index) const;
    /// -1 when child is not a child of this container.
    int getChildIndex(const DisplayObject* child) const;
    /// Moves child to index (clamped); throws std::invalid_argument when child is not a child here.
    void setChildIndex(const DisplayObject* child, int index);
    const std::vector<std::shared_ptr<DisplayObject>>& children() const { return _children; }

protected:
    void setStage(Stage* stage) override;

private:
    std::vector<std::shared_ptr<DisplayObject>> _children;
};

/// A container with its own vector drawing, drawn below its children.
class Sprite : public DisplayObjectContainer {
public:
    Graphics& graphics() { return _graphics; }
    const Graphics& graphics() const { return _graphics; }
    bool mouseEnabled = true;
    bool buttonMode = false;

private:
    Graphics _graphics;
};

enum class PixelSnapping { NEVER, AUTO, ALWAYS };

/// Shows a bitmap at its natural size.
class Bitmap : public DisplayObject {
public:
    explicit Bitmap(std::shared_ptr<BitmapData> bitmapData = nullptr, PixelSnapping snapping = PixelSnapping::AUTO,
                    bool smoothing = false)
        : bitmapData(std::move(bitmapData)), pixelSnapping(snapping), smoothing(smoothing) {}
    std::shared_ptr<BitmapData> bitmapData;
    PixelSnapping pixelSnapping;
    bool smoothing;
};

} // namespace platform
