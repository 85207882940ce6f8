/*
 * Implements the display list's transforms, its event dispatch and the stage bookkeeping of
 * containers. getMatrix builds an object's local transform, and concatenatedMatrix folds in every
 * ancestor's transform so that localToGlobal, globalToLocal and the mouse accessors can map
 * points. dispatchEvent fixes the parent chain first, then runs capture from the root down, the
 * target, and bubbling back up. Containers keep their children in a vector of shared pointers, and
 * addChildAt and removeChildAt keep each child's _parent up to date. Stage changes go through
 * setStage, which sends addedToStage or removedFromStage to the container before its descendants.
 */
#include "platform/DisplayObject.h"

#include "platform/Lib.h"
#include "platform/ScratchList.h"
#include "platform/Stage.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace platform {

namespace {

// Quarter turns are exact, so that a sprite turned by 90° keeps whole-pixel positions.
void sinCosDegrees(double degrees, double& sine, double& cosine) {
    // fmod keeps the sign of degrees, so -90 gives -90; the next line turns that into 270, which
    // then takes the exact branch (sine -1, cosine 0).
    double turn = std::fmod(degrees, 360.0);
    if (turn < 0) turn += 360.0;
    if (turn == 0) {
        sine = 0, cosine = 1;
    } else if (turn == 90) {
        sine = 1, cosine = 0;
    } else if (turn == 180) {
        sine = 0, cosine = -1;
    } else if (turn == 270) {
        sine = -1, cosine = 0;
    } else {
        // The unreduced angle gives the same sine and cosine because both repeat every turn; 45
        // gives about 0.7071 for each.
        double radians = degrees * std::numbers::pi / 180.0;
        sine = std::sin(radians);
        cosine = std::cos(radians);
    }
}

int clampIndex(int index, int last) {
    // With index 7 and last 3 the result is 3, and -2 gives 0; max guards a last of -1 (an empty
    // container), which also gives 0.
    return std::clamp(index, 0, std::max(0, last));
}

} // namespace

Matrix DisplayObject::getMatrix() const {
    double sine, cosine;
    sinCosDegrees(rotation, sine, cosine);
    // Rotation 90 with scaleX 2 and scaleY 1 gives a=0, b=2, c=-1, d=0, so the two columns are the
    // scaled and turned x and y axes.
    return Matrix(scaleX * cosine, scaleX * sine, -scaleY * sine, scaleY * cosine, x, y);
}

void DisplayObject::setMatrix(const Matrix& m) {
    x = m.tx;
    y = m.ty;
    // Each scale is the length of its column, so rotation leaves it out; getMatrix followed by
    // setMatrix gives back positive scales unchanged.
    scaleX = std::hypot(m.a, m.b);
    scaleY = std::hypot(m.c, m.d);
    // A mirror cannot be told apart from a half turn plus a mirror; it is kept in scaleY.
    if (m.a * m.d - m.b * m.c < 0) scaleY = -scaleY;
    // When scaleX is zero the first column carries no angle, so the angle is read from the second
    // column, which holds -scaleY·sin and scaleY·cos.
    rotation = scaleX != 0 ? std::atan2(m.b, m.a) * 180.0 / std::numbers::pi
                           : std::atan2(-m.c, m.d) * 180.0 / std::numbers::pi;
}

Matrix DisplayObject::concatenatedMatrix() const {
    Matrix m = getMatrix();
    // Folds in each ancestor's matrix, from the parent up to the root.
    for (const DisplayObject* p = _parent; p; p = p->_parent)
        m.concat(p->getMatrix());
    return m;
}

Point DisplayObject::localToGlobal(const Point& p) const {
    return concatenatedMatrix().transformPoint(p);
}

Point DisplayObject::globalToLocal(const Point& p) const {
    Matrix m = concatenatedMatrix();
    // The inverse of the whole chain maps a stage point back into this object's space.
    m.invert();
    return m.transformPoint(p);
}

double DisplayObject::mouseX() const {
    const Stage* s = Lib::stage();
    // Reads the global stage from Lib rather than _stage, so an object that is off the display
    // list still maps the mouse through its own transforms; 0 is returned only when no stage
    // exists.
    return s ? globalToLocal(Point(s->stageMouseX(), s->stageMouseY())).x : 0;
}

double DisplayObject::mouseY() const {
    const Stage* s = Lib::stage();
    return s ? globalToLocal(Point(s->stageMouseX(), s->stageMouseY())).y : 0;
}

bool DisplayObject::dispatchEvent(Event& event) {
    // The path is fixed before any listener runs, and held, so that listeners may rearrange or drop
    // the objects on it. Both lists are borrowed, not made, because every frame dispatches.
    ScratchList<DisplayObject*> ancestors; // parent first, root last
    ScratchList<std::shared_ptr<DisplayObject>> held;
    // lock fails for an object that no shared_ptr owns; such an object is just not held, and the
    // dispatch goes on.
    if (auto self = weak_from_this().lock()) held->push_back(std::move(self));
    for (DisplayObject* p = _parent; p; p = p->_parent) {
        ancestors->push_back(p);
        if (auto alive = p->weak_from_this().lock()) held->push_back(std::move(alive));
    }

    event.target = this;
    event.eventPhase = EventPhase::CAPTURING_PHASE;
    // Walks from the root down to the parent, with capture listeners only, and checks for a stop
    // after each node.
    for (auto it = ancestors->rbegin(); it != ancestors->rend() && !event.isPropagationStopped(); ++it) {
        (*it)->invokeListeners(event, true);
    }
    // A stop during capture skips the target.
    if (!event.isPropagationStopped()) {
        event.eventPhase = EventPhase::AT_TARGET;
        invokeListeners(event, false);
    }
    // The loop condition still checks for a stop, so a stop at the target ends the dispatch before
    // the parent.
    if (event.bubbles) {
        event.eventPhase = EventPhase::BUBBLING_PHASE;
        for (auto it = ancestors->begin(); it != ancestors->end() && !event.isPropagationStopped(); ++it) {
            (*it)->invokeListeners(event, false);
        }
    }
    // False only when a listener called preventDefault on a cancelable event.
    return !event.isDefaultPrevented();
}

bool DisplayObject::willTrigger(const std::string& type) const {
    // Looks at the same objects that a dispatch from here visits: this object, then each ancestor.
    if (hasEventListener(type)) return true;
    for (const DisplayObject* p = _parent; p; p = p->_parent) {
        if (p->hasEventListener(type)) return true;
    }
    return false;
}

void DisplayObject::setStage(Stage* stage) {
    // Setting the stage it already has sends no second event.
    if (_stage == stage) return;
    if (stage) {
        // The stage is set before the dispatch, so addedToStage listeners already see stage().
        _stage = stage;
        Event added(Event::ADDED_TO_STAGE);
        dispatchEvent(added);
    } else {
        // Listeners still see the stage they are leaving.
        Event removed(Event::REMOVED_FROM_STAGE);
        dispatchEvent(removed);
        // Focus is cleared after the listeners have run, and only when this object holds it.
        if (_stage && _stage->focus == this) _stage->focus = nullptr;
        _stage = nullptr;
    }
}

void DisplayObject::forgetStage() {
    // Only a dying stage leaves objects this way, so its focus needs no care (and may not be touched).
    _stage = nullptr;
    // forgetStage is not virtual, so the cast is what reaches the children; no events are sent.
    if (auto* container = dynamic_cast<DisplayObjectContainer*>(this)) {
        for (const auto& child : container->children())
            child->forgetStage();
    }
}

DisplayObjectContainer::~DisplayObjectContainer() {
    // Children that other shared pointers keep alive must not point at a container that no longer
    // exists.
    for (const auto& child : _children) {
        child->_parent = nullptr;
        child->forgetStage();
    }
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChild(std::shared_ptr<DisplayObject> child) {
    return addChildAt(std::move(child), numChildren());
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChildAt(std::shared_ptr<DisplayObject> child,
                                                                  int index) {
    if (!child) throw std::invalid_argument("Parameter child must be non-null.");
    auto* asContainer = dynamic_cast<const DisplayObjectContainer*>(child.get());
    // contains walks up from this object, so it is true when child is this object's ancestor;
    // adding it would close a loop.
    if (child.get() == this || (asContainer && asContainer->contains(this))) {
        throw std::invalid_argument("An object cannot be added as a child of itself or one of its children.");
    }
    // Re-adding a current child only reorders it and sends no stage events.
    if (child->_parent == this) {
        setChildIndex(child.get(), index);
        return child;
    }
    // A child moved between two parents on the stage hears removedFromStage here and addedToStage
    // below.
    if (child->_parent) child->_parent->removeChild(child.get());
    // Clamps to 0…numChildren: an index past the end adds on top, and a negative one adds at the
    // bottom.
    index = clampIndex(index, numChildren());
    _children.insert(_children.begin() + index, child);
    child->_parent = this;
    // Stage events come after the child is linked, so its listeners already see the new parent.
    if (_stage) child->setStage(_stage);
    return child;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChild(const DisplayObject* child) {
    int index = getChildIndex(child);
    return index < 0 ? nullptr : removeChildAt(index);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChildAt(int index) {
    if (index < 0 || index >= numChildren()) return nullptr;
    // The copy keeps the child alive while the removedFromStage listeners run, even if they remove
    // it.
    std::shared_ptr<DisplayObject> child = _children[static_cast<std::size_t>(index)];
    // "removedFromStage" is heard while the child is still in place; its listeners may move things, so
    // the child is looked up again afterwards.
    if (child->_stage) child->setStage(nullptr);
    // If a listener already moved the child, _parent is different and the vector is left alone;
    // the position is looked up again because listeners may have reordered the children.
    if (child->_parent == this) {
        _children.erase(std::find(_children.begin(), _children.end(), child));
        child->_parent = nullptr;
    }
    return child;
}

bool DisplayObjectContainer::contains(const DisplayObject* child) const {
    // Starting at child itself makes contains(this) true.
    for (const DisplayObject* p = child; p; p = p->_parent) {
        if (p == this) return true;
    }
    return false;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildAt(int index) const {
    if (index < 0 || index >= numChildren()) return nullptr;
    return _children[static_cast<std::size_t>(index)];
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
    for (std::size_t i = 0; i < _children.size(); ++i) {
        if (_children[i].get() == child) return static_cast<int>(i);
    }
    return -1;
}

void DisplayObjectContainer::setChildIndex(const DisplayObject* child, int index) {
    int from = getChildIndex(child);
    if (from < 0) throw std::invalid_argument("The supplied DisplayObject must be a child of the caller.");
    // The last valid index is numChildren-1 because the child is taken out before it is put back:
    // with 3 children, moving index 0 to 10 gives 2, so it ends on top.
    int to = clampIndex(index, numChildren() - 1);
    auto moved = _children[static_cast<std::size_t>(from)];
    _children.erase(_children.begin() + from);
    _children.insert(_children.begin() + to, std::move(moved));
}

void DisplayObjectContainer::setStage(Stage* stage) {
    if (_stage == stage) return;
    // The container hears the event before its descendants, whether they join or leave.
    DisplayObject::setStage(stage);
    // The copy lets listeners add or remove children without breaking the loop.
    std::vector<std::shared_ptr<DisplayObject>> children = _children;
    for (const auto& child : children) {
        // A child that a listener moved elsewhere meanwhile belongs to its new parent's stage.
        if (child->_parent == this) child->setStage(_stage);
    }
}

} // namespace platform
