// The engine's debug overlay: created only on request (QRW::get_console), updated by the engine once per
// frame or fixed step while it exists, and fed log lines and watched names through logtext::log and
// logtext::watch. enable() puts a tree of display objects on the stage; running, it shows frame timings and
// the newest log line; a toggle key pauses the engine and shows either an entity inspector (selection,
// dragging, panning, layer list) or the full log, with buttons to switch, run, stop and step the engine.
#pragma once

#include "engine/debug/LayerList.h"
#include "engine/debug/TraceCapture.h"
#include "platform/DisplayObject.h"
#include "platform/Event.h"
#include "platform/EventDispatcher.h"
#include "platform/Geom.h"
#include "platform/TextField.h"
#include "platform/TextFormat.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarrow {

class Entity;

class Console {
public:
    /// The overlay uses its big layout when the window is at least this many pixels wide.
    static constexpr int BIG_WIDTH_THRESHOLD = 420;
    /// The default toggle key (Key::TILDE).
    static constexpr int DEFAULT_TOGGLE_KEY = 192;

    /// Creates the display objects and lists and defines the control "_ARROWS"; nothing is shown.
    Console();
    /// Takes the overlay off the stage and gives the trace output back when this console had taken it.
    virtual ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    /// Key code whose press toggles paused.
    int toggleKey = 0;
    /// Draw entity masks in the inspector (write through set_debugDraw).
    bool debugDraw = true;

    /// Every line logged, oldest first; nothing removes lines.
    std::vector<std::string> LOG;
    /// Entities per layer, as last counted; a layer that had entities keeps its key with count 0.
    std::map<int, int> LAYER_LIST;
    /// Every entity of the current scene, in update order, as last fetched.
    std::vector<std::weak_ptr<Entity>> ENTITY_LIST;
    /// The fetched entities that are in a scene, touch the camera's view and lie in a shown layer.
    std::vector<std::weak_ptr<Entity>> SCREEN_LIST;
    /// The selected entities.
    std::vector<std::weak_ptr<Entity>> SELECT_LIST;
    /// Names of the fields shown for a single selected entity.
    std::vector<std::string> WATCH_LIST;

    // ---- State, layout and modes ----

    /// Creates the display objects and lists; called by the constructor.
    virtual void init();
    /// Builds the overlay on the stage and shows it running (once; a later call only changes the toggle
    /// key). With TraceCapture::Yes every trace goes to the log from then on.
    virtual void enable(std::optional<TraceCapture> traceCapture = std::nullopt,
                        int toggleKey = DEFAULT_TOGGLE_KEY);
    /// Puts the overlay on the stage.
    virtual void show();
    /// Takes the overlay off the stage; update then does nothing.
    virtual void hide();
    /// Handler of the stage's "resize": rebuilds the backdrop for the window's size, then the log.
    virtual void onResize(platform::Event* event = nullptr);
    /// Whether the overlay is drawn.
    virtual bool get_visible() const;
    /// Shows or hides the overlay without stopping update; returns the visibility.
    virtual bool set_visible(bool value);
    /// Sets debugDraw and redraws the entity boxes from the entities already fetched; returns value.
    virtual bool set_debugDraw(bool value);
    /// The per-frame work.
    virtual void update();
    /// The paused view is on.
    virtual bool get_paused() const { return _paused; }
    /// Enters or leaves the paused view, pausing or resuming the engine; false before enable.
    virtual bool set_paused(bool value);
    /// The paused view shows the inspector (true) or the log (false).
    virtual bool get_debug() const { return _debug; }
    /// Switches the paused view's mode; false before enable.
    virtual bool set_debug(bool value);
    /// Rewrites the shared text format (size, colour, alignment; another alignment text keeps the old
    /// one) and returns it.
    virtual const platform::TextFormat& format(int size = 16, int color = 0xFFFFFF,
                                               const std::string& align = "left");
    /// The window's width in pixels.
    virtual int get_width() const;
    /// The window's height in pixels.
    virtual int get_height() const;

    // ---- Interaction ----

    /// Starts a selection rectangle at the mouse.
    virtual void startSelection();
    /// Follows the mouse with the selection rectangle; selects on release.
    virtual void updateSelection();
    /// Normalises rect (window pixels) in place and selects the on-screen entities whose position lies
    /// within 3 pixels of it; with CONTROL held the hit entities toggle and the others stay.
    virtual void selectEntities(platform::Rectangle& rect);
    /// Selects every on-screen entity, or none when as many are selected as are on screen.
    virtual void selectAll();
    /// Starts dragging the selection with the mouse.
    virtual void startDragging();
    /// Moves the selection by the mouse's movement; stops on release.
    virtual void updateDragging();
    /// Moves the selected entities by (dx, dy) logical units and redraws.
    virtual void moveSelected(int dx, int dy);
    /// Starts dragging the camera with the mouse.
    virtual void startPanning();
    /// Moves the camera against the mouse's movement; stops on release.
    virtual void updatePanning();
    /// Moves the camera by (dx, dy) logical units and redraws.
    virtual void panCamera(int dx, int dy);
    /// Puts the camera at (x, y) and redraws.
    virtual void setCamera(int x, int y);
    /// Starts scrolling the log when the mouse is on the scroll bar and the log is longer than the view.
    virtual void startScrolling();
    /// Scrolls the log to the mouse's place on the bar while the button is held.
    virtual void updateScrolling();
    /// Moves the selection one unit per arrow key pressed.
    virtual void updateKeyMoving();
    /// Moves the camera one unit per frame per arrow key held.
    virtual void updateKeyPanning();
    /// One engine update and render, then the read-outs.
    virtual void stepFrame();
    /// Places the button bar, shows the buttons of the current modes and handles clicks on them.
    virtual void updateButtons();

    // ---- Read-outs ----

    /// Joins the values with " " and appends the text's lines to the log.
    virtual void log(const std::vector<std::string>& data);
    /// The trace capture: appends "className(lineNumber): v" to the log and prints it.
    virtual void traceLog(const std::string& v, const std::string& className, int lineNumber);
    /// Adds field names to WATCH_LIST.
    virtual void watch(const std::vector<std::string>& properties);
    /// Refetches the scene's entities and counts per layer (fetchList), then finds those on screen.
    virtual void updateEntityLists(bool fetchList = true);
    /// Draws the boxes, origins and masks of the on-screen entities.
    virtual void renderEntities();
    /// Draws the log panel: the full log while paused, the newest line while running.
    virtual void updateLog();
    /// Writes the frame-rate, timing and memory texts.
    virtual void updateFPSRead();
    /// Writes the mouse, camera and selection read-out.
    virtual void updateDebugRead();
    /// Writes the number of entities.
    virtual void updateEntityCount();

    /// The root of the overlay.
    const std::shared_ptr<platform::Sprite>& sprite() const { return _sprite; }

protected:
    /// Bytes of memory in use, for the memory read-out: the process's resident memory.
    virtual double totalMemory() const;

    bool _enabled = false;   ///< enable has run
    bool _visible = false;   ///< _sprite is on the stage
    bool _paused = false;    ///< the paused view is on
    bool _debug = false;     ///< the paused view shows the inspector
    bool _scrolling = false; ///< the log's scroll bar is being dragged
    bool _selecting = false; ///< a selection rectangle is being drawn
    bool _dragging = false;  ///< the selection is being dragged
    bool _panning = false;   ///< the camera is being dragged

    std::shared_ptr<platform::Sprite> _sprite;          ///< root of the overlay
    platform::TextFormat _format;                       ///< the one shared text format
    std::shared_ptr<platform::Bitmap> _back;            ///< backdrop of the paused view
    std::shared_ptr<platform::Sprite> _fpsRead;         ///< top-left panel
    std::shared_ptr<platform::TextField> _fpsReadText;  ///< frame-rate text
    std::shared_ptr<platform::Sprite> _fpsInfo;         ///< timing panel (big layout only)
    std::shared_ptr<platform::TextField> _fpsInfoText0; ///< update and render times
    std::shared_ptr<platform::TextField> _fpsInfoText1; ///< system and game times
    std::shared_ptr<platform::TextField> _memReadText;  ///< memory text
    std::shared_ptr<LayerList> _layerList;              ///< list of layers
    std::shared_ptr<platform::Sprite> _logRead;         ///< log panel
    std::shared_ptr<platform::TextField> _logReadText0; ///< log title
    std::shared_ptr<platform::TextField> _logReadText1; ///< log lines
    int _logHeight = 0;                                 ///< height of the log body
    platform::Rectangle _logBar;                        ///< scroll track in _logRead coordinates
    platform::Rectangle _logBarGlobal;                  ///< scroll track in window coordinates
    double _logScroll = 0;                              ///< 0 shows the oldest lines, 1 the newest
    std::shared_ptr<platform::Sprite> _entRead;         ///< top-right panel
    std::shared_ptr<platform::TextField> _entReadText;  ///< entity-count text
    std::shared_ptr<platform::Sprite> _debRead;         ///< debug read-out panel
    std::shared_ptr<platform::TextField> _debReadText0; ///< read-out title
    std::shared_ptr<platform::TextField> _debReadText1; ///< read-out body
    std::shared_ptr<platform::Sprite> _butRead;         ///< button bar
    std::shared_ptr<platform::Bitmap> _butDebug;        ///< button to the inspector
    std::shared_ptr<platform::Bitmap> _butOutput;       ///< button to the log
    std::shared_ptr<platform::Bitmap> _butPlay;         ///< button that runs the engine
    std::shared_ptr<platform::Bitmap> _butPause;        ///< button that stops the engine
    std::shared_ptr<platform::Bitmap> _butStep;         ///< button that steps one frame
    std::shared_ptr<platform::Bitmap> _bmpLogo;         ///< logo drawn into the backdrop
    std::shared_ptr<platform::Sprite> _entScreen;       ///< entity boxes are drawn here
    std::shared_ptr<platform::Sprite> _entSelect;       ///< the selection rectangle is drawn here
    platform::Rectangle _entRect;                       ///< selection; x, y also the drag and pan anchor
    int _logLines = 33;                                 ///< log lines the paused log shows

private:
    void buildEntityCount();
    void buildFrameRate(bool big);
    void buildTiming(bool big);
    void buildLog(bool big);
    void buildDebugRead();
    void buildPanelTitle(platform::Sprite& panel, const std::shared_ptr<platform::TextField>& title,
                         const std::string& text);
    void buildButtons();
    void handlePausedMouseAndKeys();
    bool selected(const Entity& e) const;
    void captureTraces();

    // Listeners the stage may keep after the console is gone check this token first.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
    platform::Stage* _resizeStage = nullptr;
    platform::ListenerId _resizeListener = 0;
    bool _capturingTraces = false;
};

} // namespace quarrow
