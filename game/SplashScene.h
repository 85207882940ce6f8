// The scene the game opens on. It applies the saved palette and shows the splash picture while the
// leaderboard bridge signs in and the game scene's pictures and texts are readied off the main thread;
// after a fixed time it hands over to the game scene, which then finds its pictures ready to upload.
#pragma once

#include "engine/Scene.h"
#include "platform/EventDispatcher.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace quarrow {
class Image;
class Text;
class VarTween;
} // namespace quarrow

namespace platform {
class Event;
}

namespace tessolin {

/// The first scene: applies the saved palette, fades the splash picture in, signs in to the leaderboard
/// bridge, and after 2.5 seconds hands over to the game scene. Meanwhile the game scene's pictures are
/// made ready for their first draws off the main thread.
class SplashScene : public quarrow::Scene {
public:
    /// Seconds the splash stays before the game scene is asked for.
    static constexpr double DURATION = 2.5;

    /// Loads the store, applies its palette and starts the picture's fade-in.
    SplashScene();

    /// The splash picture.
    std::shared_ptr<quarrow::Image> splash;
    /// Fades the picture in.
    std::shared_ptr<quarrow::VarTween> splashFadeTween;
    /// Seconds spent in this scene.
    double timer = 0;

    /// Centres the picture on the board area and signs in.
    void begin() override;
    /// Counts the time and asks for the game scene once it exceeds DURATION. In its second frame, once
    /// the first has shown the picture, it starts readying the game's pictures; from a second in, until
    /// it asks for the game scene, it draws one of that scene's texts every other frame ahead of it,
    /// then the pieces' numbers.
    void update() override;
    /// Removes the sign-in listeners.
    void end() override;

    /// Listens for the sign-in result and asks the bridge to sign in.
    virtual void connectToGameCenter();
    /// Sign-in succeeded: nothing to do.
    virtual void onGC_authSuccess(platform::Event& event);
    /// Sign-in failed: nothing to do.
    virtual void onGC_authFailure(platform::Event& event);

private:
    // The game scene's pictures are decoded (and those drawn smaller shrunk) while the splash shows,
    // off the main thread, so that its first frames and camera moves only upload them.
    static void prepareGamePictures();

    // The game scene's larger texts, drawn one a frame while the splash idles, their pictures kept for it.
    std::vector<std::function<std::shared_ptr<quarrow::Text>()>> _textMakers;
    std::size_t _textsMade = 0;
    // The pieces' numbers, drawn ahead the same way once for every piece.
    std::vector<std::function<std::shared_ptr<quarrow::Text>()>> _sharedTextMakers;
    std::size_t _sharedTextsMade = 0;
    platform::ListenerId _authSuccess = 0;
    platform::ListenerId _authFailure = 0;
    bool _handedOver = false;
    int _frames = 0;
};

} // namespace tessolin
