// The title screen above the board and the tutorial beside it: the title's buttons, bear, texts and
// fade-in, the settings it reads from the store and writes back when a switch is clicked, and the
// three tutorial pages turned by taps on the tutorial area.
#include "game/MainScene.h"

#include "engine/QRW.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Spritemap.h"
#include "engine/graphics/Text.h"
#include "engine/tweens/MultiVarTween.h"
#include "engine/tweens/VarTween.h"
#include "engine/utils/Data.h"
#include "engine/utils/Ease.h"
#include "engine/utils/Input.h"
#include "engine/utils/Sfx.h"
#include "game/Button.h"
#include "game/Layers.h"
#include "game/Layout.h"
#include "game/Leaderboard.h"
#include "game/SceneTexts.h"
#include "game/Sounds.h"
#include "game/StoredValues.h"
#include "game/Theme.h"

#include <cmath>

namespace tessolin {

using quarrow::Data;
using quarrow::Input;
using quarrow::QRW;
using layout::H;
using layout::W;

namespace {
constexpr double FADE_SECONDS = 0.3;
constexpr int TUTORIAL_PAGES = static_cast<int>(scenetexts::TUTORIAL_CAPTIONS.size());

std::shared_ptr<quarrow::Spritemap> makeBearStrip(const std::string& file) {
    auto strip = std::make_shared<quarrow::Spritemap>(Theme::graphic(file), Theme::byScale(448, 525, 896),
                                                      Theme::byScale(795, 932, 1590));
    strip->add("anim", {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0}, 4);
    return strip;
}

// Sets a text that stays centred on its position: the origin follows the new size.
void setCentredText(quarrow::Text& text, const std::string& value) {
    if (text.get_text() == value) return;
    text.set_text(value);
    text.centerOrigin();
}
} // namespace

// ---- Building ----

void MainScene::titleInit() {
    buildTitleButtons();
    buildBear();
    readSettings();
    buildTitleTexts();

    fadeRect = quarrow::Image::createRect(QRW::width, Theme::screenHeight);
    fadeRect->set_y(-H());
    addGraphic(fadeRect, layers::TITLE_FADE);
    fadeTween = std::make_shared<quarrow::VarTween>([this](platform::Event&) { fadeComplete(); });
    addTween(fadeTween);
    fadeTween->tween(fadeRect, "alpha", 0, FADE_SECONDS, quarrow::Ease::circIn);

    Theme::palette = stored::palette();
    Theme::updatePalette();
    // Only a list of pieces is a game that can be resumed.
    showResumeButton(Data::read("pieces").isArray());

    cameraTween = std::make_shared<quarrow::MultiVarTween>(
        [this](platform::Event& event) { cameraTweenFinish(event); });
    addTween(cameraTween, false);
    cameraIsAtTitle = true;

    buildTutorial();
    updateTitleEntityColors();
    applyGroupVolumes();
    if (hasSeenTutorial)
        moveToTitle(false, false);
    else
        moveToTutorial(false);
}

void MainScene::buildTitleButtons() {
    int smallY = static_cast<int>(std::floor(0.77 * H() - H()));
    auto button = [this](int x, int y, const std::string& face, bool isToggle, const std::string& icon,
                         const std::string& offIcon, const std::string& caption) {
        auto made = std::make_shared<Button>(x, y, face.empty() ? "" : Theme::graphic(face), isToggle,
                                             icon.empty() ? "" : Theme::graphic(icon),
                                             offIcon.empty() ? "" : Theme::graphic(offIcon), caption);
        add(made);
        return made;
    };
    titleNewGameButton = button(0, 0, "new_game_button.png", false, "", "", scenetexts::NEW_GAME);
    titleResumeGameButton = button(0, 0, "resume_button.png", false, "", "", scenetexts::RESUME);
    titleMusicMuteButton = button(static_cast<int>(std::floor(0.2 * W())), smallY, "small_button_bg.png",
                                  true, "music_button_on.png", "music_button_off.png", "");
    titleSfxMuteButton = button(static_cast<int>(std::floor(0.4 * W())), smallY, "small_button_bg.png", true,
                                "sound_button_on.png", "sound_button_off.png", "");
    titlePaletteButton = button(static_cast<int>(std::floor(0.8 * W())), smallY, "small_button_bg.png", false,
                                "palette_button.png", "", "");
    titleTutorialButton = button(static_cast<int>(std::floor(0.6 * W())), smallY, "small_button_bg.png",
                                 false, "tutorial_button.png", "", "");
    showResumeButton(true);
}

void MainScene::buildBear() {
    bearRecord = makeBearStrip("bear_record_strip.png");
    bearBody = makeBearStrip("bear_body_strip.png");
    bearHead = makeBearStrip("bear_head_strip.png");
    bearHeadphoneOuter = std::make_shared<quarrow::Image>(Theme::graphic("bear_headphone_outer.png"));
    bearHeadphoneInner = std::make_shared<quarrow::Image>(Theme::graphic("bear_headphone_inner.png"));
    bearFace = std::make_shared<quarrow::Image>(Theme::graphic("bear_face.png"));
    const std::shared_ptr<quarrow::Image> parts[] = {bearRecord,         bearBody, bearHeadphoneOuter,
                                                     bearHeadphoneInner, bearHead, bearFace};
    for (const auto& part : parts)
        addGraphic(part, 0);
    // Started together, the three strips stay in step.
    bearBody->play("anim");
    bearHead->play("anim");
    bearRecord->play("anim");
    for (const auto& part : parts) {
        part->set_x(std::floor(0.17 * W()));
        part->set_y(std::floor(0.07 * H()) - H());
        part->smooth = false;
    }
}

void MainScene::readSettings() {
    if (!storeLoaded) Data::load("save");
    Sounds::sfxIsMuted = stored::flag("sfxIsMuted");
    Sounds::musicIsMuted = stored::flag("musicIsMuted");
    keepSwitchesInStep();
    titleHighScore = readStoredScore("normalScore");
    hasSeenTutorial = stored::flag("hasSeenTutorial");
}

void MainScene::buildTitleTexts() {
    titleHighScoreText = scenetexts::titleBest(titleHighScore);
    titleHighScoreText->set_x(0.5 * W());
    titleHighScoreText->set_y(std::floor(0.85 * H()) - H());
    titleHighScoreTextShadow = scenetexts::titleBest(titleHighScore);
    titleHighScoreTextShadow->set_x(titleHighScoreText->get_x());
    titleHighScoreTextShadow->set_y(titleHighScoreText->get_y() + std::floor(0.004 * H()));
    addGraphic(titleHighScoreText, layers::TEXT);
    addGraphic(titleHighScoreTextShadow, layers::TEXT_SHADOW);

    titleText = scenetexts::titleName();
    titleText->set_x(0.5 * W());
    titleText->set_y(std::floor(0.15 * H()) - H());
    titleTextShadow = scenetexts::titleName();
    titleTextShadow->set_x(titleText->get_x());
    titleTextShadow->set_y(titleText->get_y() + std::floor(0.007 * H()));
    addGraphic(titleText, layers::TEXT);
    addGraphic(titleTextShadow, layers::TEXT_SHADOW);
}

void MainScene::buildTutorial() {
    int frameWidth = Theme::byScale(566, 664, 1132);
    int frameHeight = Theme::byScale(470, 551, 940);
    tutorialBackground =
        std::make_shared<quarrow::Spritemap>(Theme::graphic("tutorial_strip_0.png"), frameWidth, frameHeight);
    tutorialForeground =
        std::make_shared<quarrow::Spritemap>(Theme::graphic("tutorial_strip_1.png"), frameWidth, frameHeight);
    for (const auto& strip : {tutorialBackground, tutorialForeground}) {
        strip->set_x(0.5 * W() - 0.5 * frameWidth + W());
        strip->set_y(std::floor(0.16 * H()) - H());
        strip->smooth = false;
        addGraphic(strip, 0);
    }
    _tutorialCaptions.assign(TUTORIAL_PAGES, nullptr);
    _tutorialCaptions[0] = tutorialText = scenetexts::tutorialCaption(0);
    _tutorialCaptionHolder = addGraphic(tutorialText, 0);
}

// ---- Each frame ----

void MainScene::titleUpdate() {
    if (fadeRect->get_alpha() == 0) checkTitleButtons();
    // A switch clicked during the fade-in flips its icon but not its setting: the icon follows the setting.
    keepSwitchesInStep();

    if (Input::mousePressed) {
        const quarrow::Text& best = *titleHighScoreText;
        double mx = Input::get_mouseX();
        double my = Input::get_mouseY();
        double halfWidth = best.get_width() / 2.0;
        double halfHeight = best.get_height() / 2.0;
        if (best.get_x() - halfWidth < mx && mx < best.get_x() + halfWidth &&
            best.get_y() - halfHeight < my && my < best.get_y() + halfHeight)
            Leaderboard::current().showLeaderboard("Points");
    }
    setCentredText(*titleHighScoreText, scenetexts::bestLine(titleHighScore));
    setCentredText(*titleHighScoreTextShadow, scenetexts::bestLine(titleHighScore));

    // The first tutorial is shown without a camera move and pages at once; later ones wait for the move.
    if (Input::mousePressed && Input::get_mouseX() > W() && (cameraPercent() == 1 || !hasSeenTutorial))
        turnTutorialPage();
    showTutorialCaption(tutorialFrame >= 0 && tutorialFrame < TUTORIAL_PAGES ? tutorialFrame : 0);
    tutorialText->set_x(0.5 * W() - 0.5 * tutorialText->get_width() + W());
    tutorialText->set_y(std::floor(0.69 * H()) - H());
    drawTutorialCaptionsAhead();
}

// Each page has a caption of its own, kept once made: a page turn swaps the caption shown and draws none,
// and a caption that was drawn ahead is taken whole, texture and all, only by a text of its own size.
void MainScene::showTutorialCaption(int page) {
    std::shared_ptr<quarrow::Text>& caption = _tutorialCaptions[static_cast<std::size_t>(page)];
    if (!caption) caption = scenetexts::tutorialCaption(static_cast<std::size_t>(page));
    if (caption == tutorialText) return;
    // The palette's tint went to the caption shown.
    caption->set_color(tutorialText->get_color());
    tutorialText = caption;
    _tutorialCaptionHolder->set_graphic(caption);
}

// Rasterising a later page's caption and making its texture in the frame of the turn took several
// frames' time in a window; the first page leaves the scene idle while the player reads it. One caption
// every other frame: the renderer makes each one's texture in the frame after. Not in the first two
// frames, which draw the scene for the first time from what the splash made ready.
void MainScene::drawTutorialCaptionsAhead() {
    if (tutorialFrame != 0 || !tutorialShows()) {
        _firstPageFrames = 0;
        return;
    }
    if (++_firstPageFrames < 3 || _firstPageFrames % 2 == 0) return;
    for (std::size_t page = 1; page < _tutorialCaptions.size(); ++page) {
        if (_tutorialCaptions[page] || page < _captionsDrawnAhead) continue;
        quarrow::Text::keepPicture([page] { return scenetexts::tutorialCaption(page); });
        _captionsDrawnAhead = page + 1;
        return;
    }
}

void MainScene::turnTutorialPage() {
    if (Sounds::sfxButtonPress) Sounds::sfxButtonPress->play();
    if (tutorialFrame >= TUTORIAL_PAGES - 1) {
        hasSeenTutorial = true;
        Data::write("hasSeenTutorial", true);
        Data::save("save");
        moveToTitle(true, false);
        return;
    }
    ++tutorialFrame;
    tutorialBackground->set_frame(tutorialFrame);
    tutorialForeground->set_frame(tutorialFrame);
}

void MainScene::checkTitleButtons() {
    if (titleNewGameButton->complete) nullCurrentSave();
    if (titleNewGameButton->complete || titleResumeGameButton->complete) {
        moveToGame(); // first, so that the play's music starts at the move's level (switchMusic)
        reset();
    }
    if (titleSfxMuteButton->complete) {
        Sounds::sfxIsMuted = !Sounds::sfxIsMuted;
        Data::write("sfxIsMuted", Sounds::sfxIsMuted);
        Data::save("save");
    }
    if (titleMusicMuteButton->complete) {
        Sounds::musicIsMuted = !Sounds::musicIsMuted;
        Data::write("musicIsMuted", Sounds::musicIsMuted);
        Data::save("save");
    }
    quarrow::Sfx::setVolume("sfx", Sounds::sfxIsMuted ? 0 : 1);
    quarrow::Sfx::setVolume("music", Sounds::musicIsMuted ? 0 : 1);
    if (titlePaletteButton->complete) {
        Theme::palette = Theme::palette + 1 > Theme::numPalettes ? 0 : Theme::palette + 1;
        Theme::updatePalette();
        updateTitleEntityColors();
        updateEntityColors();
        Data::write("palette", Theme::palette);
        Data::save("save");
    }
    if (titleTutorialButton->complete) moveToTutorial(true);
}

void MainScene::keepSwitchesInStep() {
    if (titleSfxMuteButton) titleSfxMuteButton->toggleOn = !Sounds::sfxIsMuted;
    if (titleMusicMuteButton) titleMusicMuteButton->toggleOn = !Sounds::musicIsMuted;
}

void MainScene::applyGroupVolumes() {
    quarrow::Sfx::setVolume("music", Sounds::musicIsMuted ? 0 : 1);
    quarrow::Sfx::setVolume("sfx", Sounds::sfxIsMuted ? 0 : 1);
}

void MainScene::showResumeButton(bool stored) {
    double y = 0.66 * H() - H();
    titleNewGameButton->y = y;
    titleResumeGameButton->y = y;
    if (stored) {
        titleNewGameButton->x = std::floor(0.29 * W());
        titleResumeGameButton->x = std::floor(0.74 * W());
    } else {
        titleNewGameButton->x = 0.5 * W();
    }
    titleResumeGameButton->visible = stored;
    titleResumeGameButton->active = stored;
}

// Faded out, the cover shows nothing: it stops being drawn instead of filling the window at alpha 0.
void MainScene::fadeComplete() {
    fadeRect->set_visible(false);
}

} // namespace tessolin
