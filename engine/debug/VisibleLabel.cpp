/*
 * A row made of an eye icon and a text field. Only the icon that matches display is a child;
 * set_display swaps the two icons, and a click toggles the state. hitTestStagePoint counts a hit
 * on the shown icon's bitmap bounds or on the text box.
 */
#include "engine/debug/VisibleLabel.h"

#include "engine/BitmapCache.h"

namespace quarrow {

VisibleLabel::VisibleLabel(const platform::TextFormat& textFormat) {
    active = std::make_shared<platform::Bitmap>(bitmaps::get(ACTIVE_ICON));
    inactive = std::make_shared<platform::Bitmap>(bitmaps::get(INACTIVE_ICON));
    label = std::make_shared<platform::TextField>();
    label->set_defaultTextFormat(textFormat);
    label->selectable = false;
    label->set_width(150);
    label->set_height(14);
    label->x = 24;
    label->y = 2;
    x = 6;
    addChild(active);
    addChild(label);
    // The row owns its listener, so the listener cannot outlive it.
    addEventListener(platform::MouseEvent::CLICK, [this](platform::Event& event) { onClick(event); });
}

bool VisibleLabel::set_display(bool value) {
    // An unchanged value returns early, so an icon is never added twice.
    if (value == display) return value;
    display = value;
    if (value) {
        removeChild(inactive.get());
        addChild(active);
    } else {
        removeChild(active.get());
        addChild(inactive);
    }
    return value;
}

void VisibleLabel::onClick(platform::Event&) {
    set_display(!display);
}

bool VisibleLabel::hitTestStagePoint(double stageX, double stageY) const {
    platform::Point local = globalToLocal(platform::Point(stageX, stageY));
    const std::shared_ptr<platform::Bitmap>& icon = display ? active : inactive;
    // The bitmap rectangle is tested relative to the icon's position. When the icon has no bitmap
    // data, only the text box counts.
    if (icon->bitmapData && icon->bitmapData->rect().contains(local.x - icon->x, local.y - icon->y))
        return true;
    return platform::Rectangle(label->x, label->y, label->get_width(), label->get_height())
        .contains(local.x, local.y);
}

} // namespace quarrow
