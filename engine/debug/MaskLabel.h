// The layer list's last row, "Masks": a click switches the drawing of collision masks in the console's
// inspector.
#pragma once

#include "engine/debug/VisibleLabel.h"

namespace quarrow {

class MaskLabel : public VisibleLabel {
public:
    /// The "Masks" row, showing the open eye.
    explicit MaskLabel(const platform::TextFormat& textFormat);

    /// Flips the row, makes the console draw masks exactly when the row shows the open eye, and runs
    /// one console update.
    void onClick(platform::Event& event) override;
};

} // namespace quarrow
