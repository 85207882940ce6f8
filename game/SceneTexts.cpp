/*
 * Builds the game scene's larger texts: each public function words its text and picks a size with
 * Theme::byScale, then goes through make, which sets the font, size, optional alignment and
 * leading, and turns smoothing off; centred also puts the origin at the text's centre. The two
 * maker lists wrap these same functions in closures, so a scene shown earlier builds texts
 * identical to the ones this scene will make.
 */
#include "game/SceneTexts.h"

#include "engine/graphics/Text.h"
#include "game/Button.h"
#include "game/MainScene.h"
#include "game/Theme.h"

#include <cassert>

namespace tessolin::scenetexts {

namespace {
// A null align or a zero leading leaves that option unset, so the text keeps the library's default
// for it.
std::shared_ptr<quarrow::Text> make(const std::string& text, int size, const char* align = nullptr,
                                    int leading = 0) {
    quarrow::TextOptions options{{"font", Theme::FONT}, {"size", size}};
    if (align) options.set("align", align);
    if (leading != 0) options.set("leading", leading);
    auto made = std::make_shared<quarrow::Text>(text, 0, 0, 0, 0, &options);
    made->smooth = false;
    return made;
}

std::shared_ptr<quarrow::Text> centred(std::shared_ptr<quarrow::Text> text) {
    text->centerOrigin();
    return text;
}
} // namespace

// For example, comboLines(3, 120) gives "3 combo" and "+120" on two lines.
std::string comboLines(int chain, int points) {
    return std::to_string(chain) + " combo\n+" + std::to_string(points);
}

std::string bestLine(int best) {
    return "high score: " + std::to_string(best);
}

// For example, bestBeforeLine(true, 50) gives "previous best: 50", and bestBeforeLine(false, 50)
// gives "best: 50".
std::string bestBeforeLine(bool beaten, int best) {
    return (beaten ? "previous best: " : "best: ") + std::to_string(best);
}

std::shared_ptr<quarrow::Text> titleBest(int best) {
    return centred(make(bestLine(best), Theme::byScale(40, 47, 80)));
}

std::shared_ptr<quarrow::Text> titleName() {
    return centred(make("tessolin", Theme::byScale(100, 117, 200), "center", 40));
}

std::shared_ptr<quarrow::Text> tutorialCaption(std::size_t page) {
    // The page must be 0, 1 or 2, below the three captions.
    assert(page < TUTORIAL_CAPTIONS.size());
    return make(TUTORIAL_CAPTIONS[page], Theme::byScale(60, 70, 120), "center", 20);
}

std::shared_ptr<quarrow::Text> score(int value) {
    return make(std::to_string(value), Theme::byScale(100, 117, 200));
}

std::shared_ptr<quarrow::Text> combo() {
    return make("", Theme::byScale(60, 70, 120), "center", 8);
}

std::shared_ptr<quarrow::Text> caption() {
    return make(TAP_TO_PAUSE, Theme::byScale(32, 37, 64));
}

std::shared_ptr<quarrow::Text> digit(int value) {
    return centred(make(std::to_string(value), Theme::byScale(84, 98, 168)));
}

std::shared_ptr<quarrow::Text> panelText(const std::string& text) {
    auto made = make(text, Theme::byScale(74, 87, 148));
    made->set_visible(false);
    return made;
}

// Both scores are read from the store once, at this call, and captured by value, so a later change
// to the store does not reach these makers; a text appears twice where the scene draws it beside
// its shadow.
std::vector<std::function<std::shared_ptr<quarrow::Text>()>> laidOutByTheFirstFrame() {
    const int best = MainScene::readStoredScore("normalScore");
    const int score = MainScene::readStoredScore("savedScore");
    return {
        // The title: its buttons, then the best line and the name, each beside its shadow.
        [] { return Button::makeCaption(NEW_GAME); },
        [] { return Button::makeCaption(RESUME); },
        [best] { return titleBest(best); },
        [best] { return titleBest(best); },
        [] { return titleName(); },
        [] { return titleName(); },
        // The board: its stored score beside its shadow; the caption; the game-over panel's buttons.
        [score] { return scenetexts::score(score); },
        [score] { return scenetexts::score(score); },
        [] { return caption(); },
        [] { return Button::makeCaption(RETRY); },
        [] { return Button::makeCaption(QUIT); },
        // The tutorial's first caption, wherever the camera is; its first page draws the others ahead.
        [] { return tutorialCaption(0); },
    };
}

std::vector<std::function<std::shared_ptr<quarrow::Text>()>> digitsToShare() {
    std::vector<std::function<std::shared_ptr<quarrow::Text>()>> makers;
    // Only the digits 1 to 9 get makers; a piece's number outside that range has no shared picture
    // made here.
    for (int value = 1; value <= 9; ++value)
        makers.push_back([value] { return digit(value); });
    return makers;
}

} // namespace tessolin::scenetexts
