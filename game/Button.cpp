#include "game/Button.h"

#include "engine/graphics/Draw.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Text.h"
#include "engine/utils/Input.h"
#include "engine/utils/MathUtil.h"
#include "engine/utils/Sfx.h"
#include "game/Sounds.h"
#include "game/Theme.h"

#include <cmath>

namespace tessolin {

using quarrow::Input;

namespace {
// The shadow sits this many logical pixels below the face at every screen scale.
constexpr int SHADOW_OFFSET = 12;
// Draw layers: the shadow behind the face, icons and captions in front of it, all in front of the
// scene's own layers.
constexpr int SHADOW_LAYER = -10000;
constexpr int FACE_LAYER = -10001;
constexpr int OVERLAY_LAYER = -10002;
constexpr double HELD_SCALE = 0.9;

std::shared_ptr<quarrow::Image> makeIcon(const std::string& path) {
    if (path.empty()) return nullptr;
    auto icon = std::make_shared<quarrow::Image>(path);
    icon->centerOrigin();
    icon->smooth = false;
    return icon;
}
} // namespace

std::shared_ptr<quarrow::Text> Button::makeCaption(const std::string& text) {
    quarrow::TextOptions options{{"font", Theme::FONT}, {"size", Theme::byScale(60, 70, 120)}};
    auto caption = std::make_shared<quarrow::Text>(text, 0, 0, 0, 0, &options);
    caption->centerOrigin();
    caption->smooth = false;
    return caption;
}

Button::Button(int x, int y, const std::string& normalImagePath, bool isToggle,
               const std::string& overlayImagePath, const std::string& overlayImageTogglePath,
               const std::string& text)
    : Entity(x, y) {
    normalImage = std::make_shared<quarrow::Image>(normalImagePath);
    normalImage->smooth = false;
    overlayImage = makeIcon(overlayImagePath);
    overlayImageToggle = makeIcon(overlayImageTogglePath);
    if (!text.empty()) overlayText = makeCaption(text);
    width = normalImage->get_width();
    height = normalImage->get_height();
    originX = static_cast<int>(std::floor(width * 0.5));
    originY = static_cast<int>(std::floor(height * 0.5));
    this->isToggle = isToggle;
    normalImage->scrollX = 0;
    normalImage->scrollY = 0;
    normalImage->centerOrigin();
}

Button::~Button() = default;

void Button::update() {
    complete = false;
    bool over = collidePoint(get_x(), get_y(), Input::get_mouseX(), Input::get_mouseY());
    if (Input::mousePressed && over)
        clicked = true;
    else if (!over)
        clicked = false; // a press that leaves the button is abandoned, even if it comes back
    if (Input::mouseReleased) {
        if (clicked && over) {
            complete = true;
            toggleOn = !toggleOn;
            if (visible && Sounds::sfxButtonPress) Sounds::sfxButtonPress->play();
        }
        clicked = false;
    }
    updateImage();
}

void Button::updateImage() {
    scaleFactor = clicked ? HELD_SCALE : 1.0;
    normalImage->set_scale(scaleFactor);
    if (overlayImage) overlayImage->set_scale(scaleFactor);
    if (overlayImageToggle) overlayImageToggle->set_scale(scaleFactor);
    if (overlayText) overlayText->set_scale(scaleFactor);
}

void Button::render() {
    int drawX = quarrow::toInt(std::floor(get_x()));
    int drawY = quarrow::toInt(std::floor(get_y()));
    normalImage->set_color(Theme::numberColorShadow);
    quarrow::Draw::graphic(normalImage, drawX, drawY + SHADOW_OFFSET, SHADOW_LAYER);
    normalImage->set_color(Theme::numberColor);
    quarrow::Draw::graphic(normalImage, drawX, drawY, FACE_LAYER);
    if (!isToggle || toggleOn)
        drawOverFace(overlayImage, drawX, drawY);
    else
        drawOverFace(overlayImageToggle, drawX, drawY);
    drawOverFace(overlayText, drawX, drawY);
    Entity::render();
}

void Button::drawOverFace(const std::shared_ptr<quarrow::Image>& part, int x, int y) {
    if (!part) return;
    // Dark palettes cut icons and captions out of the face in the background colour; the one light
    // palette draws them in the shadow colour instead.
    part->set_color(Theme::dark ? Theme::bgColor : Theme::numberColorShadow);
    quarrow::Draw::graphic(part, x, y, OVERLAY_LAYER);
}

} // namespace tessolin
