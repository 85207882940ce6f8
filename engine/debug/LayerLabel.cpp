/*
 * A row of the layer list that names one layer and its entity count, for example "Layer 3 [12]". A
 * click flips the row's eye, then shows or hides that layer in the current scene, renders the
 * engine once and has the console rebuild its lists.
 */
#include "engine/debug/LayerLabel.h"

#include "engine/Engine.h"
#include "engine/QRW.h"
#include "engine/Scene.h"
#include "engine/debug/Console.h"

#include <string>

namespace quarrow {

LayerLabel::LayerLabel(int layer, const platform::TextFormat& textFormat)
    : VisibleLabel(textFormat), layer(layer) {
    set_count(0);
}

int LayerLabel::set_count(int value) {
    label->set_text("Layer " + std::to_string(layer) + " [" + std::to_string(value) + "]");
    return value;
}

void LayerLabel::onClick(platform::Event& event) {
    VisibleLabel::onClick(event);
    // With no scene, only the row's eye flips.
    if (std::shared_ptr<Scene> scene = QRW::get_scene()) scene->showLayer(layer, display);
    if (QRW::engine) QRW::engine->render();
    // Rebuilding the on-screen list drops the entities of a hidden layer from the inspector.
    std::shared_ptr<Console> console = QRW::get_console();
    console->set_debugDraw(console->debugDraw);
}

} // namespace quarrow
