// The layer list's row for one layer of the current scene: "Layer n [count]"; a click shows or hides
// the layer in the scene and refreshes the console's inspector.
#pragma once

#include "engine/debug/VisibleLabel.h"

namespace quarrow {

class LayerLabel : public VisibleLabel {
public:
    /// The row of layer, with the count 0.
    LayerLabel(int layer, const platform::TextFormat& textFormat);

    /// The layer number.
    int layer = 0;

    /// Writes "Layer <layer> [<value>]" (the count is not stored); returns value.
    virtual int set_count(int value);
    /// Flips the row, shows or hides the layer in the scene, renders the scene and refreshes the console.
    void onClick(platform::Event& event) override;
};

} // namespace quarrow
