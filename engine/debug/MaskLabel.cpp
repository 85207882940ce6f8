/*
 * The "Masks" row: a click flips its eye, sets the console's mask drawing to match it and runs one
 * console update.
 */
#include "engine/debug/MaskLabel.h"

#include "engine/QRW.h"
#include "engine/debug/Console.h"

namespace quarrow {

MaskLabel::MaskLabel(const platform::TextFormat& textFormat) : VisibleLabel(textFormat) {
    label->set_text("Masks");
}

void MaskLabel::onClick(platform::Event& event) {
    VisibleLabel::onClick(event);
    std::shared_ptr<Console> console = QRW::get_console();
    console->set_debugDraw(display);
    console->update();
}

} // namespace quarrow
