// The game's music heard through the real mixer as the player moves between the title and the board:
// every switch of track lets the old one fade out within 10 ms and starts the new one at the level the
// camera's move gives it, silence, so that neither end clicks.
#include "Board.h"
#include "Frames.h"
#include "GameFixture.h"
#include "Pointer.h"

#include "engine/QRW.h"
#include "engine/utils/Data.h"
#include "engine/utils/Sfx.h"
#include "game/MainScene.h"
#include "game/Sounds.h"
#include "platform/Audio.h"
#include "platform/AudioDecoder.h"

#include "support/SoundBytes.h"

#include <memory>
#include <string>
#include <vector>

using namespace gametest;
using platform::Audio;
using tessolin::MainScene;
using tessolin::Sounds;

namespace {

class MusicSwitchTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Audio::useManualBackend(); // the test pulls the mix; nothing moves the music on by itself
    }

    /// The game with its own sounds, open at the title after its fade-in; the effects are switched off,
    /// so that only music is heard (buttons click).
    std::shared_ptr<MainScene> openAtTitle() {
        quarrow::Data::write("hasSeenTutorial", true);
        quarrow::Data::write("sfxIsMuted", true);
        quarrow::Data::save("save");
        startApplication();
        auto scene = std::make_shared<MainScene>();
        quarrow::QRW::set_scene(scene);
        wait(0.5);
        return scene;
    }

    /// The largest step of a shipped track of its own, decoded whole.
    static float ownLargestStep(const std::string& track) {
        return test::largestStep(platform::decodeSound(test::sourceFile("assets/audio/" + track)));
    }

    /// Lets the music play for a second, then taps button; what is mixed next must not click.
    static void expectSwitchWithoutPop(const tessolin::Button& button, float oldTrackStep) {
        std::vector<float> heard = Audio::mix(44100);
        tap(button);
        std::vector<float> after = Audio::mix(1024);
        // The new track starts at the move's level 0; the old one has faded out 10 ms (441 frames) on.
        for (std::size_t i = 2 * 441; i < after.size(); ++i)
            ASSERT_EQ(after[i], 0) << "frame " << i / 2;
        std::vector<float> cut(heard.end() - 2, heard.end());
        cut.insert(cut.end(), after.begin(), after.end());
        EXPECT_LE(test::largestStep(cut), oldTrackStep);
    }
};

} // namespace

TEST_F(MusicSwitchTest, NewGamePauseAndQuitSwitchTheMusicWithoutAPop) {
    const float titleStep = ownLargestStep("title.ogg");
    const float themeStep = ownLargestStep("theme.ogg");
    auto scene = openAtTitle();
    ASSERT_TRUE(Sounds::titleTheme->get_playing());
    EXPECT_EQ(Sounds::titleTheme->get_volume(), 1)
        << "with no camera move yet, the title's music plays in full";

    {
        SCOPED_TRACE("new game");
        expectSwitchWithoutPop(*scene->titleNewGameButton, titleStep);
        EXPECT_TRUE(Sounds::theme->get_playing());
        wait(1.3);
    }
    {
        SCOPED_TRACE("pause");
        expectSwitchWithoutPop(*scene->pauseButton, themeStep);
        EXPECT_TRUE(Sounds::titleTheme->get_playing());
        wait(1.3);
    }
    {
        SCOPED_TRACE("resume");
        expectSwitchWithoutPop(*scene->titleResumeGameButton, titleStep);
        wait(1.3);
    }
    {
        SCOPED_TRACE("quit");
        fillWithoutMatches(*scene);
        step(2);
        scene->updateBoard(false);
        ASSERT_TRUE(scene->gameIsOver);
        wait(0.5); // the panel has slid in
        expectSwitchWithoutPop(*scene->menuButtonGameOver, themeStep);
        EXPECT_TRUE(Sounds::titleTheme->get_playing());
    }
}
