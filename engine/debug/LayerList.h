// The console's panel of layers: one row per layer of the current scene that holds entities, lowest
// layer number first, each with its entity count and an eye that hides or shows the layer, then a
// "Masks" row that switches mask drawing. The console feeds it the counts per layer (set) and places it.
#pragma once

#include "engine/debug/LayerLabel.h"
#include "engine/debug/MaskLabel.h"
#include "platform/DisplayObject.h"
#include "platform/EventDispatcher.h"
#include "platform/TextFormat.h"

#include <map>
#include <memory>

namespace quarrow {

class LayerList : public platform::Sprite {
public:
    /// A faint dark panel of width × height; nothing outside it is seen.
    explicit LayerList(int width = 250, int height = 400);
    /// Stops listening to the stage's mouse.
    ~LayerList() override;

    /// Ascending order of layers: a − b (kept from overflowing, so the sign is always right).
    virtual int layerSort(int a, int b) const;
    /// Rebuilds the rows from the counts per layer: layers with a count above 0, ascending, each showing
    /// whether the scene shows it; the "Masks" row (made once) follows the last layer row.
    virtual void set(const std::map<int, int>& layerCounts);

    /// Width of the panel.
    int get_width() const { return _width; }
    /// Height of the panel.
    int get_height() const { return _height; }
    /// The rows of the layers now listed.
    const std::map<int, std::shared_ptr<LayerLabel>>& labels() const { return _labels; }
    /// The "Masks" row; null before the first set.
    const std::shared_ptr<MaskLabel>& maskLabel() const { return _maskLabel; }
    /// The format shared by every row.
    const platform::TextFormat& textFormat() const { return _textFormat; }

protected:
    std::map<int, std::shared_ptr<LayerLabel>> _labels; ///< the rows of the layers now listed
    std::shared_ptr<MaskLabel> _maskLabel;              ///< the "Masks" row; made by the first set
    platform::TextFormat _textFormat;                   ///< font, size 16, white; shared by all rows

    void setStage(platform::Stage* stage) override;

private:
    // The stage does not send clicks to display objects, so the list watches the stage's mouse and
    // sends "click" to the row that was pressed and released on.
    void listen(platform::Stage* stage);
    void stopListening();
    VisibleLabel* rowAt(double stageX, double stageY) const;
    bool shown() const;
    void clip(VisibleLabel& row) const;

    int _width;
    int _height;
    platform::Stage* _listeningStage = nullptr;
    platform::ListenerId _downListener = 0;
    platform::ListenerId _upListener = 0;
    std::weak_ptr<platform::DisplayObject> _pressed;
};

} // namespace quarrow
