// One clickable row of the console's layer list: an eye icon (open or shut) and a text. A click flips
// the state the row shows; subclasses act on the flip.
#pragma once

#include "platform/DisplayObject.h"
#include "platform/Event.h"
#include "platform/TextField.h"
#include "platform/TextFormat.h"

#include <memory>

namespace quarrow {

class VisibleLabel : public platform::Sprite {
public:
    /// Path of the icon shown while display is true.
    static constexpr const char* ACTIVE_ICON = "graphics/debug/console_visible.png";
    /// Path of the icon shown while display is false.
    static constexpr const char* INACTIVE_ICON = "graphics/debug/console_hidden.png";

    /// A row showing the open eye and an empty text in textFormat, at x 6; it listens for "click".
    explicit VisibleLabel(const platform::TextFormat& textFormat);
    ~VisibleLabel() override = default;

    /// The state the row shows (layer shown, masks drawn).
    bool display = true;
    /// Icon shown while display is true.
    std::shared_ptr<platform::Bitmap> active;
    /// Icon shown while display is false.
    std::shared_ptr<platform::Bitmap> inactive;
    /// The row's text.
    std::shared_ptr<platform::TextField> label;

    /// Shows value, swapping the icon when it changes; returns value.
    virtual bool set_display(bool value);
    /// Listener of "click": flips display.
    virtual void onClick(platform::Event& event);

    /// Whether the stage point lies on what the row draws: the icon shown or the text's box.
    bool hitTestStagePoint(double stageX, double stageY) const;
};

} // namespace quarrow
