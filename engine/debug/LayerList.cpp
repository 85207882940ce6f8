/*
 * Builds the console's layer panel and routes clicks to its rows. set removes every layer row and
 * makes new ones for the layers with entities, while the "Masks" row is made once and then only
 * moved. The platform does not click display objects, so when the list joins a stage, setStage
 * hooks that stage's mouse-down and mouse-up. A press remembers the row under the pointer, and a
 * release over that same row sends it "click". The listeners go away when the stage changes or the
 * list is destroyed.
 */
#include "engine/debug/LayerList.h"

#include "engine/QRW.h"
#include "engine/Scene.h"
#include "engine/debug/ConsoleSupport.h"
#include "platform/Stage.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace quarrow {

LayerList::LayerList(int width, int height) : _width(width), _height(height) {
    graphics().beginFill(0x000000, 0.15);
    graphics().drawRect(0, 0, width, height);
    graphics().endFill();
    _textFormat = platform::TextFormat(consolesupport::fontName(), 16, 0xFFFFFF);
}

LayerList::~LayerList() {
    // A stage that died first has already made this list forget it.
    if (stage() && stage() == _listeningStage) stopListening();
}

int LayerList::layerSort(int a, int b) const {
    // The difference is taken in 64 bits so it cannot wrap, and is then clamped to QRW's int
    // bounds. For example, a = -2147483648 and b = 1 give -2147483649, which clamps to the minimum
    // and keeps the negative sign that a 32-bit subtraction would lose.
    std::int64_t d = static_cast<std::int64_t>(a) - b;
    return static_cast<int>(std::clamp<std::int64_t>(d, QRW::INT_MIN_VALUE, QRW::INT_MAX_VALUE));
}

void LayerList::set(const std::map<int, int>& layerCounts) {
    // Old rows leave the display list and _labels is cleared, so every listed layer gets a newly
    // made row below.
    for (const auto& [layer, row] : _labels)
        removeChild(row.get());
    _labels.clear();

    std::vector<int> layers;
    for (const auto& [layer, count] : layerCounts)
        if (count > 0) layers.push_back(layer);
    // The std::map already yields ascending keys, but the sort goes through layerSort so that a
    // subclass's order applies.
    std::sort(layers.begin(), layers.end(), [this](int a, int b) { return layerSort(a, b) < 0; });

    std::shared_ptr<Scene> scene = QRW::get_scene();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        int layer = layers[i];
        std::shared_ptr<LayerLabel>& row = _labels[layer];
        if (!row) row = std::make_shared<LayerLabel>(layer, _textFormat);
        row->set_count(layerCounts.at(layer));
        // Without a scene every row shows the open eye.
        row->set_display(!scene || scene->layerVisible(layer));
        // Rows are 20 pixels apart from y 5, so the third row is at 45.
        row->y = 5 + 20 * static_cast<double>(i);
        clip(*row);
        addChild(row);
    }
    // The mask row is kept across calls, so its eye state survives rebuilds; it only moves below
    // the last layer row, for example to y 65 after three layers.
    if (!_maskLabel) {
        _maskLabel = std::make_shared<MaskLabel>(_textFormat);
        addChild(_maskLabel);
    }
    _maskLabel->y = 5 + 20 * static_cast<double>(layers.size());
    clip(*_maskLabel);
}

void LayerList::clip(VisibleLabel& row) const {
    // The platform draws no masks: a row that starts below the panel's edge is not shown at all.
    row.visible = row.y < _height;
}

// ---- Clicks ----

void LayerList::setStage(platform::Stage* newStage) {
    // Any move to another stage, or off the stage, first drops the old listeners.
    if (newStage != _listeningStage) stopListening();
    Sprite::setStage(newStage);
    // Listening starts only when the list really sits on newStage and is not already listening, so
    // setting the same stage again adds no duplicate listeners.
    if (newStage && newStage == stage() && !_listeningStage) listen(newStage);
}

void LayerList::listen(platform::Stage* target) {
    _listeningStage = target;
    // The listeners hold only a weak reference, so they do not keep the list alive.
    std::weak_ptr<platform::DisplayObject> self = weak_from_this();
    // The stage may keep these listeners after the list is gone; they then do nothing.
    _downListener = target->addEventListener(platform::MouseEvent::MOUSE_DOWN, [self](platform::Event&) {
        auto list = std::static_pointer_cast<LayerList>(self.lock());
        if (!list || !list->_listeningStage) return;
        // Every press clears the previous one, so a press outside the rows cancels any pending
        // click.
        list->_pressed.reset();
        if (!list->shown()) return;
        VisibleLabel* row =
            list->rowAt(list->_listeningStage->stageMouseX(), list->_listeningStage->stageMouseY());
        if (row) list->_pressed = row->weak_from_this();
    });
    _upListener = target->addEventListener(platform::MouseEvent::MOUSE_UP, [self](platform::Event&) {
        auto list = std::static_pointer_cast<LayerList>(self.lock());
        if (!list || !list->_listeningStage) return;
        std::shared_ptr<platform::DisplayObject> pressed = list->_pressed.lock();
        list->_pressed.reset();
        if (!pressed || !list->shown()) return;
        double sx = list->_listeningStage->stageMouseX();
        double sy = list->_listeningStage->stageMouseY();
        VisibleLabel* row = list->rowAt(sx, sy);
        // A release over another row, or outside the panel, sends no click.
        if (row != pressed.get()) return;
        platform::MouseEvent click(platform::MouseEvent::CLICK);
        click.stageX = sx;
        click.stageY = sy;
        // The row's own "click" listener, added in VisibleLabel's constructor, then runs its
        // onClick.
        pressed->dispatchEvent(click);
    });
}

void LayerList::stopListening() {
    if (!_listeningStage) return;
    _listeningStage->removeEventListener(platform::MouseEvent::MOUSE_DOWN, _downListener);
    _listeningStage->removeEventListener(platform::MouseEvent::MOUSE_UP, _upListener);
    _listeningStage = nullptr;
    // The ids are zeroed so that a later listen starts from a clean state.
    _downListener = _upListener = 0;
    _pressed.reset();
}

bool LayerList::shown() const {
    // One invisible ancestor is enough to hide the list, and a list that is off the stage also
    // counts as not shown.
    for (const platform::DisplayObject* o = this; o; o = o->parent())
        if (!o->visible) return false;
    return stage() != nullptr;
}

VisibleLabel* LayerList::rowAt(double stageX, double stageY) const {
    platform::Point local = globalToLocal(platform::Point(stageX, stageY));
    // A point outside the panel's rectangle misses, even on part of a row that reaches past the
    // panel.
    if (!platform::Rectangle(0, 0, _width, _height).contains(local.x, local.y)) return nullptr;
    // The topmost row that is hit takes the click.
    const auto& rows = children();
    // Children are walked from the last one added, which is drawn on top.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        auto* row = dynamic_cast<VisibleLabel*>(it->get());
        if (row && row->visible && row->hitTestStagePoint(stageX, stageY)) return row;
    }
    return nullptr;
}

} // namespace quarrow
