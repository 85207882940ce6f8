// The console's paused view at work: selecting, dragging and panning with the mouse and keys, scrolling
// the log, and the button bar that switches modes, runs or stops the engine and steps one frame.
#include "engine/debug/Console.h"

#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/QRW.h"
#include "engine/Screen.h"
#include "engine/utils/Input.h"
#include "engine/utils/MathUtil.h"

#include <algorithm>

namespace quarrow {

namespace {

constexpr int SHIFT = 16;
// The codes match those given for "_ARROWS" in the Console constructor: 39, 37, 40, 38 are RIGHT,
// LEFT, DOWN, UP.
constexpr int CONTROL = 17;
constexpr int A = 65;
constexpr int LEFT = 37;
constexpr int UP = 38;
constexpr int RIGHT = 39;
constexpr int DOWN = 40;
constexpr const char* ARROWS = "_ARROWS";

// A press that began and ended between two frames leaves no release for the next frame to see: a drag
// or selection ends as soon as the button is found up.
bool mouseLetGo() {
    return Input::mouseReleased || !Input::mouseDown;
}

double fullScaleX() {
    // With no screen both factors are 1, so window and logical units are taken to be the same.
    return QRW::screen ? QRW::screen->get_fullScaleX() : 1;
}
double fullScaleY() {
    return QRW::screen ? QRW::screen->get_fullScaleY() : 1;
}

// Whether the window point lies on a button's image (its visibility is not asked).
bool onButton(const platform::Bitmap& button) {
    if (!button.bitmapData) return false;
    // The hit test uses the mouse position in the button's own coordinates against the image's
    // rectangle.
    return button.bitmapData->rect().contains(button.mouseX(), button.mouseY());
}

void renderEngine() {
    if (QRW::engine) QRW::engine->render();
}

} // namespace

void Console::handlePausedMouseAndKeys() {
    if (Input::mousePressed) {
        int fx = Input::get_mouseFlashX();
        int fy = Input::get_mouseFlashY();
        // Presses on the top bar and on the debug read-out leave the scene alone.
        bool counts = fy > 20 && (fx > _debReadText1->get_width() || fy < _debRead->y);
        if (counts) {
            // SHIFT with a selection drags it, SHIFT with none pans the camera, and a plain press
            // starts a selection rectangle.
            if (Input::check(SHIFT)) {
                if (!SELECT_LIST.empty())
                    startDragging();
                else
                    startPanning();
            } else {
                startSelection();
            }
        }
    } else {
        // Ongoing gestures advance only on frames without a new press.
        if (_selecting) updateSelection();
        if (_dragging) updateDragging();
        if (_panning) updatePanning();
    }
    // Pressing A selects all even without CONTROL.
    if (Input::pressed(A)) selectAll();
    if (Input::check(SHIFT)) {
        if (!SELECT_LIST.empty()) {
            // Moving uses pressed, so it moves once per key press; panning uses check, so it
            // repeats every frame the key is held.
            if (Input::pressed(ARROWS)) updateKeyMoving();
        } else if (Input::check(ARROWS)) {
            updateKeyPanning();
        }
    }
}

// ---- Selection ----

void Console::startSelection() {
    _selecting = true;
    // Starts as a zero-size rectangle in window pixels; the width and height are filled in as the
    // mouse moves.
    _entRect = platform::Rectangle(Input::get_mouseFlashX(), Input::get_mouseFlashY(), 0, 0);
}

void Console::updateSelection() {
    // The width and height go negative when the mouse moves left or up of the start;
    // selectEntities fixes that.
    _entRect.width = Input::get_mouseFlashX() - _entRect.x;
    _entRect.height = Input::get_mouseFlashY() - _entRect.y;
    platform::Graphics& g = _entSelect->graphics();
    if (mouseLetGo()) {
        selectEntities(_entRect);
        renderEntities();
        _selecting = false;
        g.clear();
    } else {
        g.clear();
        g.lineStyle(1, 0xFFFFFF);
        g.drawRect(_entRect.x, _entRect.y, _entRect.width, _entRect.height);
    }
}

bool Console::selected(const Entity& e) const {
    // Entries that have expired lock to null and never match a live entity.
    return std::any_of(SELECT_LIST.begin(), SELECT_LIST.end(),
                       [&e](const std::weak_ptr<Entity>& s) { return s.lock().get() == &e; });
}

void Console::selectEntities(platform::Rectangle& rect) {
    // Example: x = 100 with width -40 becomes x = 60 with width 40; a zero width becomes 1, so a
    // plain click still hits.
    if (rect.width < 0) {
        rect.width = -rect.width;
        rect.x -= rect.width;
    } else if (rect.width == 0) {
        rect.width = 1;
    }
    if (rect.height < 0) {
        rect.height = -rect.height;
        rect.y -= rect.height;
    } else if (rect.height == 0) {
        rect.height = 1;
    }
    // QRW::rect is reused as a 6-by-6 box centred on each entity's position.
    QRW::rect.width = 6;
    QRW::rect.height = 6;
    // Without CONTROL the selection is replaced, not added to.
    if (!Input::check(CONTROL)) SELECT_LIST.clear();
    double sx = fullScaleX();
    double sy = fullScaleY();
    for (const std::weak_ptr<Entity>& ref : SCREEN_LIST) {
        std::shared_ptr<Entity> e = ref.lock();
        if (!e) continue;
        // A small box around the entity's position, not its hitbox.
        QRW::rect.x = (e->get_x() - QRW::camera->x) * sx - 3;
        QRW::rect.y = (e->get_y() - QRW::camera->y) * sy - 3;
        if (!rect.intersects(QRW::rect)) continue;
        auto it = std::find_if(SELECT_LIST.begin(), SELECT_LIST.end(),
                               [&e](const std::weak_ptr<Entity>& s) { return s.lock() == e; });
        // Toggling: a hit entity not yet selected is added, and one already selected is removed.
        if (it == SELECT_LIST.end())
            SELECT_LIST.push_back(e);
        else
            SELECT_LIST.erase(it);
    }
}

void Console::selectAll() {
    std::size_t n = SELECT_LIST.size();
    SELECT_LIST.clear();
    // Only counts are compared: any selection of the same size as SCREEN_LIST is cleared, whatever
    // it holds.
    if (n != SCREEN_LIST.size()) SELECT_LIST = SCREEN_LIST;
    renderEntities();
}

// ---- Dragging the selection ----

void Console::startDragging() {
    _dragging = true;
    // The anchor is taken in get_mouseX units, the same units updateDragging measures movement in.
    _entRect.x = Input::get_mouseX();
    _entRect.y = Input::get_mouseY();
}

void Console::updateDragging() {
    // The anchor moves with the mouse every frame, so each frame moves only by that frame's
    // movement: mouse 105 against anchor 100 moves by 5.
    moveSelected(toInt(Input::get_mouseX() - _entRect.x), toInt(Input::get_mouseY() - _entRect.y));
    _entRect.x = Input::get_mouseX();
    _entRect.y = Input::get_mouseY();
    // The last movement is applied before the drag ends.
    if (mouseLetGo()) _dragging = false;
}

void Console::moveSelected(int dx, int dy) {
    for (const std::weak_ptr<Entity>& ref : SELECT_LIST) {
        if (std::shared_ptr<Entity> e = ref.lock()) {
            e->x += dx;
            e->y += dy;
        }
    }
    // The engine is rendered so moved entities appear while it is paused; the lists are refetched
    // afterwards.
    renderEngine();
    renderEntities();
    updateEntityLists(true);
}

void Console::updateKeyMoving() {
    // Opposite keys pressed together cancel to 0.
    QRW::point.x = (Input::pressed(RIGHT) ? 1 : 0) - (Input::pressed(LEFT) ? 1 : 0);
    QRW::point.y = (Input::pressed(DOWN) ? 1 : 0) - (Input::pressed(UP) ? 1 : 0);
    if (QRW::point.x != 0 || QRW::point.y != 0) moveSelected(toInt(QRW::point.x), toInt(QRW::point.y));
}

// ---- The camera ----

void Console::startPanning() {
    _panning = true;
    _entRect.x = Input::get_mouseX();
    _entRect.y = Input::get_mouseY();
}

void Console::updatePanning() {
    // The drag ends first, but this frame's movement is still applied.
    if (mouseLetGo()) _panning = false;
    // Anchor minus mouse moves the camera against the mouse: dragging 10 pixels right lowers
    // camera x by 10, so the scene follows the hand.
    panCamera(toInt(_entRect.x - Input::get_mouseX()), toInt(_entRect.y - Input::get_mouseY()));
    _entRect.x = Input::get_mouseX();
    _entRect.y = Input::get_mouseY();
}

void Console::panCamera(int dx, int dy) {
    QRW::camera->x += dx;
    QRW::camera->y += dy;
    renderEngine();
    updateEntityLists(true);
    renderEntities();
}

void Console::setCamera(int x, int y) {
    QRW::camera->x = x;
    QRW::camera->y = y;
    renderEngine();
    updateEntityLists(true);
    renderEntities();
}

void Console::updateKeyPanning() {
    QRW::point.x = (Input::check(RIGHT) ? 1 : 0) - (Input::check(LEFT) ? 1 : 0);
    QRW::point.y = (Input::check(DOWN) ? 1 : 0) - (Input::check(UP) ? 1 : 0);
    if (QRW::point.x != 0 || QRW::point.y != 0) panCamera(toInt(QRW::point.x), toInt(QRW::point.y));
}

// ---- The log ----

void Console::startScrolling() {
    // No scrolling when the log fits: 20 lines in a 25-line view cannot scroll.
    if (static_cast<long long>(LOG.size()) <= _logLines) return;
    // The press is tested against the track in window coordinates.
    _scrolling = _logBarGlobal.contains(Input::get_mouseFlashX(), Input::get_mouseFlashY());
}

void Console::updateScrolling() {
    // Scrolling stays on while the button is held; the frame of release still applies its
    // position.
    _scrolling = Input::mouseDown;
    // Maps the mouse's y across the track's span onto 0..1, which picks between the oldest and the
    // newest lines.
    _logScroll = math::scaleClamp(Input::get_mouseFlashY(), _logBarGlobal.y, _logBarGlobal.bottom(), 0, 1);
    updateLog();
}

// ---- Stepping and the buttons ----

void Console::stepFrame() {
    if (QRW::engine) {
        // One update and render happen whatever the engine's paused flag says.
        QRW::engine->update();
        QRW::engine->render();
    }
    updateEntityCount();
    // A full refetch, since the step may have added or removed entities.
    updateEntityLists();
    renderEntities();
}

void Console::updateButtons() {
    if (get_width() >= BIG_WIDTH_THRESHOLD) {
        double a = _fpsInfo->x + _fpsInfoText0->get_width() + _fpsInfoText1->get_width();
        // Centres the bar between the timing texts and the entity panel: a = 195 and _entRead at
        // 545 give 195 + 175 - 30 = 340.
        _butRead->x = a + toInt((_entRead->x - a) * 0.5) - 30;
    } else {
        _butRead->x = 180;
    }

    bool enginePaused = QRW::engine && QRW::engine->paused;
    // The mode button offers the other mode, and stepping is offered only in the paused view.
    _butDebug->visible = _paused && !_debug;
    _butOutput->visible = _paused && _debug;
    _butPlay->visible = enginePaused;
    _butPause->visible = !enginePaused;
    _butStep->visible = _paused;

    // The two images of the mode button, and of the run button, lie on one another: one hit area each.
    if (onButton(*_butDebug)) {
        _butDebug->alpha = _butOutput->alpha = 1;
        if (Input::mousePressed) set_debug(!_debug);
    } else {
        _butDebug->alpha = _butOutput->alpha = 0.5;
    }

    if (onButton(*_butPlay)) {
        _butPlay->alpha = _butPause->alpha = 1;
        if (Input::mousePressed && QRW::engine) {
            // Only the engine's flag flips; the console keeps its paused view while the engine
            // runs.
            QRW::engine->paused = !QRW::engine->paused;
            renderEntities();
        }
    } else {
        _butPlay->alpha = _butPause->alpha = 0.5;
    }

    if (onButton(*_butStep)) {
        _butStep->alpha = 1;
        if (Input::mousePressed) {
            stepFrame();
            return;
        }
    } else {
        _butStep->alpha = 0.5;
    }
}

} // namespace quarrow
