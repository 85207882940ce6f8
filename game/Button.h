// The game's tappable button. Scenes add it, read its complete flag in their update (set for the one
// frame in which a press that began on it is released on it) and read toggleOn for the settings it
// switches; the button follows the pointer itself, plays its sound and draws its parts in the palette's
// colours.
#pragma once

#include "engine/Entity.h"

#include <memory>
#include <string>

namespace quarrow {
class Image;
class Text;
} // namespace quarrow

namespace tessolin {

/// A tappable control: a face with a drop shadow, an optional icon (a second one for the "off" state of
/// a toggle) and an optional caption. It shrinks while held and raises complete for one frame when a
/// press that began on it is released on it; scenes poll that flag. Its parts take the palette's
/// colours every time they are drawn, so a palette change needs no recolouring here.
class Button : public quarrow::Entity {
public:
    /// A button centred on (x, y) whose hit box is the face's size. The paths are asset ids; an empty
    /// icon path or caption leaves that part out. Throws when the face or an icon names no image.
    explicit Button(int x = 0, int y = 0, const std::string& normalImagePath = "", bool isToggle = false,
                    const std::string& overlayImagePath = "", const std::string& overlayImageTogglePath = "",
                    const std::string& text = "");
    ~Button() override;

    /// The face, drawn twice per frame: as the shadow and as the face.
    std::shared_ptr<quarrow::Image> normalImage;
    /// Icon over the face while the button is no toggle or is on; null for none.
    std::shared_ptr<quarrow::Image> overlayImage;
    /// Icon over the face while the button is a toggle and is off; null for none.
    std::shared_ptr<quarrow::Image> overlayImageToggle;
    /// Caption over the face; null for none.
    std::shared_ptr<quarrow::Text> overlayText;
    /// A press began on the button and has neither been released nor left it.
    bool clicked = false;
    /// Set only during the update in which a click was completed.
    bool complete = false;
    /// Chooses between the two icons by toggleOn.
    bool isToggle = false;
    /// Flips on every completed click, toggle or not; callers that mirror a setting write it directly.
    bool toggleOn = true;
    /// 0.9 while held, else 1.
    double scaleFactor = 1.0;

    /// Follows the press over the hit box, completes a click on release and plays the button sound
    /// when visible.
    void update() override;
    /// Draws shadow, face, the icon of the current state and the caption, coloured from the palette.
    void render() override;
    /// Applies scaleFactor (chosen from clicked) to every part.
    virtual void updateImage();
    /// A caption as a button shows it.
    static std::shared_ptr<quarrow::Text> makeCaption(const std::string& text);

private:
    // Colours part as icons and captions are coloured and draws it over the face at (x, y).
    void drawOverFace(const std::shared_ptr<quarrow::Image>& part, int x, int y);
};

} // namespace tessolin
