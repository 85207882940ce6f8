// The frame of the pause button around the score, as the window shows it: it is drawn in front of the
// texts above the board, so it must leave every glyph pixel of the caption above the score, of the score
// however many digits it has, and of the combo text uncovered, run under the score's lowest row of
// digits, and stand apart in colour from the score it surrounds. The combo text, taller than the score
// it stands in for, never shares a row of the window with the caption.
#include "Board.h"
#include "Frames.h"
#include "GameFixture.h"
#include "Pointer.h"
#include "TestScenes.h"

#include "app/Main.h"
#include "engine/graphics/Text.h"
#include "engine/utils/Data.h"
#include "game/Button.h"
#include "game/MainScene.h"
#include "platform/Headless.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>

using namespace gametest;
using tessolin::Main;
using tessolin::MainScene;

namespace {

/// The window pixels of the area around the score, from below the top band to the board's first row.
struct Shot {
    int top = 0, bottom = 0, width = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>((y - top) * width + x)]; }
};

/// A set of window pixels of the area.
struct Mask {
    std::vector<std::pair<int, int>> points;
    bool empty() const { return points.empty(); }
    int lowestRow() const {
        int row = -1;
        for (auto [x, y] : points)
            row = std::max(row, y);
        return row;
    }
};

class ScoreFrameTest : public GameFixture {
protected:
    /// The area as drawn now, without letting time pass.
    static Shot shoot() {
        platform::Headless::step(1, 0.0);
        auto frame = platform::Headless::capture();
        Shot shot;
        shot.top = static_cast<int>(windowY(200));
        shot.bottom = static_cast<int>(windowY(560));
        shot.width = frame->width();
        for (int y = shot.top; y < shot.bottom; ++y)
            for (int x = 0; x < shot.width; ++x)
                shot.pixels.push_back(frame->getPixel(x, y) & 0xFFFFFF);
        return shot;
    }
    static Mask differences(const Shot& a, const Shot& b) {
        Mask mask;
        for (int y = a.top; y < a.bottom; ++y)
            for (int x = 0; x < a.width; ++x)
                if (a.at(x, y) != b.at(x, y)) mask.points.emplace_back(x, y);
        return mask;
    }
    /// The pixels the pause button draws (its face and shadow).
    static Mask frameOf(MainScene& scene) {
        Shot shown = shoot();
        scene.pauseButton->visible = false;
        Shot hidden = shoot();
        scene.pauseButton->visible = true;
        return differences(shown, hidden);
    }
    /// The pixels text draws where nothing covers it (the button hidden).
    static Mask glyphsOf(MainScene& scene, quarrow::Text& text) {
        scene.pauseButton->visible = false;
        Shot shown = shoot();
        text.set_visible(false);
        Shot hidden = shoot();
        text.set_visible(true);
        scene.pauseButton->visible = true;
        return differences(shown, hidden);
    }
    static int covered(const Mask& glyphs, const Mask& frame) {
        std::set<std::pair<int, int>> drawn(frame.points.begin(), frame.points.end());
        int count = 0;
        for (const auto& point : glyphs.points)
            count += static_cast<int>(drawn.count(point));
        return count;
    }
    /// The colour most of the mask's pixels show.
    static std::uint32_t mostCommon(const Shot& shot, const Mask& mask) {
        std::map<std::uint32_t, int> counts;
        for (auto [x, y] : mask.points)
            ++counts[shot.at(x, y)];
        std::uint32_t best = 0;
        int most = 0;
        for (auto [colour, n] : counts)
            if (n > most) best = colour, most = n;
        return best;
    }
    static double distance(std::uint32_t a, std::uint32_t b) {
        double r = double((a >> 16) & 0xFF) - double((b >> 16) & 0xFF);
        double g = double((a >> 8) & 0xFF) - double((b >> 8) & 0xFF);
        double bl = double(a & 0xFF) - double(b & 0xFF);
        return std::sqrt(r * r + g * g + bl * bl);
    }

    /// The caption shows whole.
    static void expectCaptionWhole(MainScene& scene) {
        Mask frame = frameOf(scene);
        Mask caption = glyphsOf(scene, *scene.tapToPauseText);
        ASSERT_FALSE(caption.empty()) << "the caption shows";
        EXPECT_EQ(covered(caption, frame), 0) << "caption \"" << scene.tapToPauseText->get_text() << "\"";
    }

    /// The text in the frame is whole, and the frame runs under its lowest row, past both ends of it.
    static void expectInTray(MainScene& scene, quarrow::Text& inside, const char* insideName) {
        Mask frame = frameOf(scene);
        ASSERT_FALSE(frame.empty()) << "the button draws";
        Mask text = glyphsOf(scene, inside);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(covered(text, frame), 0) << insideName << " \"" << inside.get_text() << "\"";

        int row = text.lowestRow();
        int left = 1 << 20, right = -1;
        for (auto [x, y] : text.points)
            if (y == row) left = std::min(left, x), right = std::max(right, x);
        bool pastLeft = false, pastRight = false, below = false;
        int middle = (left + right) / 2;
        for (auto [x, y] : frame.points) {
            if (y <= row) continue;
            if (x < left) pastLeft = true;
            if (x > right) pastRight = true;
            if (x == middle) below = true;
        }
        EXPECT_TRUE(pastLeft && pastRight && below) << "the frame runs under " << insideName << "'s lowest row";
    }
};

TEST_F(ScoreFrameTest, InPlayTheCaptionAndTheScoreAreWholeAndTheScoreStandsApartInEveryPalette) {
    auto scene = startGame<ArrivedScene>();
    scene->score = 188;
    wait(1.0);
    expectCaptionWhole(*scene);
    expectInTray(*scene, *scene->scoreText, "score");
    for (int palette = 0; palette <= Main::numPalettes; ++palette) {
        SCOPED_TRACE(palette);
        Main::palette = palette;
        Main::updatePalette();
        scene->updateEntityColors();
        Mask frame = frameOf(*scene);
        Mask digits = glyphsOf(*scene, *scene->scoreText);
        Shot shot = shoot();
        // Multiplying by white keeps the palette's colour: the digits' own pixels show it exactly.
        ASSERT_EQ(mostCommon(shot, digits), static_cast<std::uint32_t>(Main::numberColor));
        EXPECT_GE(distance(mostCommon(shot, frame), static_cast<std::uint32_t>(Main::numberColor)), 40);
    }
}

TEST_F(ScoreFrameTest, ScoresOfFiveAndMoreDigitsAreWhole) {
    // From five digits on the score is wider than the frame; its lowest row still lies above the tray.
    auto scene = startGame<ArrivedScene>();
    wait(1.0);
    for (int score : {88888, 22222, 44444, 100000, 7777777, 1000000000}) {
        SCOPED_TRACE(score);
        scene->score = score;
        step();
        Mask frame = frameOf(*scene);
        Mask digits = glyphsOf(*scene, *scene->scoreText);
        ASSERT_FALSE(digits.empty());
        EXPECT_EQ(covered(digits, frame), 0) << "digit pixels under the frame";
    }
}

TEST_F(ScoreFrameTest, AFourChainsComboTextIsWholeAndClearOfTheCaptionWhichComesBackAfterIt) {
    auto scene = startGame<ArrivedScene>();
    wait(0.6);
    // Four standing pieces side by side whose neighbouring numbers differ by one: one chain.
    place(*scene, 0, 2, true, 3, 7);
    place(*scene, 1, 2, true, 4, 8);
    place(*scene, 2, 2, true, 3, 7);
    place(*scene, 3, 2, true, 4, 8);
    step(2);
    scene->updateBoard(false);
    tap(cellX(*scene, 0) + 20, cellY(*scene, 2) + 20);
    for (int frame = 0; frame < 120 && scene->comboText->get_text().empty(); ++frame)
        step();
    ASSERT_EQ(scene->comboText->get_text(), "4 combo\n+16");
    step(); // laid out
    expectInTray(*scene, *scene->comboText, "combo");

    // The combo's first line reaches up to the caption's line: whatever of the caption shows lies above
    // the combo text's highest row.
    Mask combo = glyphsOf(*scene, *scene->comboText);
    Mask caption = glyphsOf(*scene, *scene->tapToPauseText);
    int comboTop = 1 << 20;
    for (auto [x, y] : combo.points)
        comboTop = std::min(comboTop, y);
    EXPECT_LT(caption.lowestRow(), comboTop) << "caption rows down to " << caption.lowestRow()
                                              << ", combo rows from " << comboTop;

    wait(2.8); // the combo's 2.5 s and the cover's fade
    ASSERT_EQ(scene->scoreText->get_alpha(), 1) << "the score is back";
    expectCaptionWhole(*scene);
}

TEST_F(ScoreFrameTest, AtGameOverTheBestScoreLineIsWhole) {
    quarrow::Data::write("normalScore", 57);
    ASSERT_TRUE(quarrow::Data::save("save"));
    auto scene = startGame<ArrivedScene>();
    wait(0.6);
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 6; column += 2)
            place(*scene, column, row, false, 1, 5);
    scene->score = 75;
    step(2);
    scene->updateBoard(false);
    ASSERT_TRUE(scene->gameIsOver);
    wait(0.7);
    ASSERT_EQ(scene->tapToPauseText->get_text(), "previous best: 57");
    expectCaptionWhole(*scene);
    expectInTray(*scene, *scene->scoreText, "score");
}

} // namespace
