// The root object of a running game: a display object that owns the stack of scenes and the current
// scene, sets up the stage and drives everything from the stage's events. Variable step (the default):
// one update and one render per "enterFrame". Fixed step: a repeating timer runs whole steps of
// 1 / frame-rate seconds, then renders once. Start-up is two-phase: construct the engine (usually a
// subclass that overrides init) with std::make_shared, then attach() it; joining the stage runs onStage,
// which sets the stage up and calls init.
#pragma once

#include "engine/RenderMode.h"
#include "platform/DisplayObject.h"
#include "platform/Event.h"
#include "platform/EventDispatcher.h"
#include "platform/Timer.h"

#include <memory>
#include <vector>

namespace quarrow {

class Scene;

class Engine : public platform::Sprite {
public:
    /// Sets up the engine-wide state (a width or height of 0 takes the window's at the first resize).
    explicit Engine(int width = 0, int height = 0, double frameRate = 60, bool fixed = false,
                    RenderMode renderMode = RenderMode::HARDWARE);
    ~Engine() override;

    /// Adds the engine to the platform's root display object; on the stage, onStage (and init) run.
    void attach();
    /// Adds the engine to parent; when parent is on the stage, onStage (and init) run.
    void attach(platform::DisplayObjectContainer& parent);

    /// While set, frames neither update nor render (the console and input still run).
    bool paused = false;
    /// Upper bound, in seconds, of one variable step before the rate factor.
    double maxElapsed = 0.0333;
    /// Fixed step: at most maxFrameSkip + 1 steps per timer tick.
    int maxFrameSkip = 5;
    /// Fixed step: period of the timer, in milliseconds.
    int tickRate = 4;

    /// Called once from onStage after the stage is set up; the application sets its first scene here.
    virtual void init() {}
    /// The window gained the focus.
    virtual void focusGained() {}
    /// The window lost the focus.
    virtual void focusLost() {}
    /// One update step.
    virtual void update();
    /// One render and the frame statistics.
    virtual void render();
    /// Stage settings and stage listeners.
    virtual void setStageProperties();
    /// Logical size, window size and screen scale from the stage (ignored for an empty window).
    virtual void resize();
    /// Handler of "addedToStage": start-up.
    virtual void onStage(platform::Event& event);
    /// Handler of "enterFrame": one variable-step frame.
    virtual void onEnterFrame(platform::Event& event);
    /// Callback of the fixed-step timer.
    virtual void onTimer();
    /// Switches to the top of the stack when it is not the current scene.
    virtual void checkScene();
    /// Puts value on top of the stack (the switch happens at the next update); throws for null.
    virtual void pushScene(std::shared_ptr<Scene> value);
    /// Removes and returns the top of the stack; null when empty. The current scene stays.
    virtual std::shared_ptr<Scene> popScene();
    /// The current scene (not the top of the stack).
    virtual std::shared_ptr<Scene> get_scene() const { return _scene; }
    /// Makes value the top of the stack in place of the previous top; returns the scene still current.
    /// The current scene itself changes nothing, not even a pending switch. Throws for null, leaving
    /// the stack unchanged.
    virtual std::shared_ptr<Scene> set_scene(std::shared_ptr<Scene> value);

protected:
    std::shared_ptr<Scene> _scene;                ///< the current scene (never null)
    std::vector<std::shared_ptr<Scene>> _scenes;  ///< the scene stack; its back is the top
    double _delta = 0;                            ///< fixed step: milliseconds not yet stepped
    double _time = 0;                             ///< the latest timer reading
    double _last = 0;                             ///< reading at the previous frame or tick
    std::shared_ptr<platform::Timer> _timer;      ///< fixed step only
    double _rate = 0;                             ///< milliseconds per fixed step
    double _skip = 0;                             ///< cap of _delta
    double _prev = 0;                             ///< reading at the start of the latest fixed step
    double _updateTime = 0;                       ///< reading when the latest update step began
    double _renderTime = 0;                       ///< reading when the render phase began
    double _gameTime = 0;                         ///< reading when the frame began
    double _systemTime = 0;                       ///< reading when the previous frame ended
    double _frameLast = 0;                        ///< reading at the end of the previous render
    int _frameListSum = 0;                        ///< sum of _frameList
    std::vector<int> _frameList;                  ///< latest frame durations, oldest first, at most 10

private:
    platform::ListenerId _addedListener = 0;
};

} // namespace quarrow
