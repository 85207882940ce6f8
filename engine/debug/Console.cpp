// The console's state, the overlay that enable builds for small and big windows, the backdrop, the
// modes and the order of the per-frame work.
#include "engine/debug/Console.h"

#include "engine/BitmapCache.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/QRW.h"
#include "engine/Scene.h"
#include "engine/debug/ConsoleSupport.h"
#include "engine/utils/Input.h"
#include "engine/utils/MathUtil.h"
#include "platform/Lib.h"
#include "platform/Stage.h"

#include <algorithm>
#include <filesystem>

namespace quarrow {

namespace {

constexpr const char* LOGO = "graphics/debug/console_logo.png";
constexpr const char* BUTTON_DEBUG = "graphics/debug/console_debug.png";
constexpr const char* BUTTON_OUTPUT = "graphics/debug/console_output.png";
constexpr const char* BUTTON_PLAY = "graphics/debug/console_play.png";
constexpr const char* BUTTON_PAUSE = "graphics/debug/console_pause.png";
constexpr const char* BUTTON_STEP = "graphics/debug/console_step.png";

} // namespace

Console::Console() {
    debugDraw = true;
    init();
    // "_ARROWS" groups the codes that ConsoleInteraction.cpp names RIGHT, LEFT, DOWN and UP, so
    // the paused view can test every arrow key in one Input::pressed or Input::check call.
    Input::define("_ARROWS", {39, 37, 40, 38});
}

Console::~Console() {
    // The trace output is handed back only when this console took it in captureTraces; a console
    // that never captured leaves another sink in place.
    if (_capturingTraces) platform::setTraceSink(nullptr);
    // Only a stage that is still alive can be asked to let go; a dead one has forgotten the overlay.
    platform::Stage* live = platform::Lib::stage();
    if (!live) return;
    // The resize listener is removed only from the stage it was added to in enable, and only when
    // that stage is still the live one.
    if (live == _resizeStage) live->removeEventListener(platform::Event::RESIZE, _resizeListener);
    if (_sprite->parent() == live) live->removeChild(_sprite.get());
}

void Console::init() {
    _sprite = std::make_shared<platform::Sprite>();
    _format = platform::TextFormat(consolesupport::fontName(), 8, 0xFFFFFF);
    _back = std::make_shared<platform::Bitmap>();
    _fpsRead = std::make_shared<platform::Sprite>();
    _fpsReadText = std::make_shared<platform::TextField>();
    _fpsInfo = std::make_shared<platform::Sprite>();
    _fpsInfoText0 = std::make_shared<platform::TextField>();
    _fpsInfoText1 = std::make_shared<platform::TextField>();
    _memReadText = std::make_shared<platform::TextField>();
    _layerList = std::make_shared<LayerList>();
    _logRead = std::make_shared<platform::Sprite>();
    _logReadText0 = std::make_shared<platform::TextField>();
    _logReadText1 = std::make_shared<platform::TextField>();
    _logScroll = 0;
    // A placeholder until buildLog works out the real count from the window's height.
    _logLines = 33;
    _entRead = std::make_shared<platform::Sprite>();
    _entReadText = std::make_shared<platform::TextField>();
    _debRead = std::make_shared<platform::Sprite>();
    _debReadText0 = std::make_shared<platform::TextField>();
    _debReadText1 = std::make_shared<platform::TextField>();
    _butRead = std::make_shared<platform::Sprite>();
    // The images come with enable; empty bitmaps until then keep every reader safe.
    _butDebug = std::make_shared<platform::Bitmap>();
    _butOutput = std::make_shared<platform::Bitmap>();
    _butPlay = std::make_shared<platform::Bitmap>();
    _butPause = std::make_shared<platform::Bitmap>();
    _butStep = std::make_shared<platform::Bitmap>();
    _bmpLogo = std::make_shared<platform::Bitmap>();
    _entScreen = std::make_shared<platform::Sprite>();
    _entSelect = std::make_shared<platform::Sprite>();
    _entRect = platform::Rectangle();
    LOG.clear();
    LAYER_LIST.clear();
    ENTITY_LIST.clear();
    SCREEN_LIST.clear();
    SELECT_LIST.clear();
    // Every fresh console watches the fields "x" and "y" before any watch call adds more.
    WATCH_LIST = {"x", "y"};
}

// Each call rewrites the single _format and returns a reference to it, so the returned format
// changes with the next call to format.
const platform::TextFormat& Console::format(int size, int color, const std::string& align) {
    _format.size = size;
    _format.color = color;
    std::string a = align.empty() ? std::string("left") : align;
    // An empty align becomes "left"; any other unknown text keeps the previous alignment, so
    // format(8, 0xFFFFFF, "middle") keeps whatever the last call set.
    if (a == "left" || a == "right" || a == "center" || a == "justify") _format.align = a;
    return _format;
}

int Console::get_width() const {
    return QRW::windowWidth;
}

int Console::get_height() const {
    return QRW::windowHeight;
}

// ---- enable and the panels ----

void Console::enable(std::optional<TraceCapture> traceCapture, int key) {
    // The toggle key is updated before the early return, so a second enable only swaps the key and
    // rebuilds nothing.
    toggleKey = key;
    if (_enabled) return;

    _bmpLogo->bitmapData = bitmaps::get(LOGO);
    _butDebug->bitmapData = bitmaps::get(BUTTON_DEBUG);
    _butOutput->bitmapData = bitmaps::get(BUTTON_OUTPUT);
    _butPlay->bitmapData = bitmaps::get(BUTTON_PLAY);
    _butPause->bitmapData = bitmaps::get(BUTTON_PAUSE);
    _butStep->bitmapData = bitmaps::get(BUTTON_STEP);

    // _enabled must be true before set_debug and set_paused run further down, because both return
    // false and change nothing until then.
    _enabled = true;
    _visible = true;
    // With no stage the overlay is built but not attached, yet _visible still reads true.
    if (QRW::stage) QRW::stage->addChild(_sprite);

    // Example: a 640-pixel window uses the big layout; a 400-pixel window uses the small one.
    bool big = get_width() >= BIG_WIDTH_THRESHOLD;
    _sprite->addChild(_back);
    _sprite->addChild(_entScreen);
    // The selection rectangle's sprite lives inside the entity-box sprite, so hiding _entScreen
    // also hides any rectangle being drawn.
    _entScreen->addChild(_entSelect);
    buildEntityCount();
    buildFrameRate(big);
    _sprite->addChild(_layerList);
    buildTiming(big);
    buildLog(big);
    buildDebugRead();
    buildButtons();

    set_debug(true);

    if (QRW::stage) {
        _resizeStage = QRW::stage;
        // The listener holds only a weak reference to _alive, which dies with the console, so a
        // resize that arrives after destruction does nothing.
        std::weak_ptr<int> alive = _alive;
        _resizeListener =
            QRW::stage->addEventListener(platform::Event::RESIZE, [alive, this](platform::Event& e) {
                if (!alive.expired()) onResize(&e);
            });
    }
    // The backdrop is built once here for the current window size; later sizes arrive through the
    // listener.
    onResize();

    // Starts in the running view: the engine is resumed, the backdrop and button bar are hidden
    // and the log panel shows.
    set_paused(false);

    // With no argument, the nullopt does not compare equal to Yes, so traces are not captured.
    if (traceCapture == TraceCapture::Yes) captureTraces();

    LOG.push_back(std::string("-- Quarrow v2.5.5") + " --");
    if (_enabled && _sprite->visible) updateLog();
}

void Console::buildEntityCount() {
    _entReadText->set_defaultTextFormat(format(16, 0xFFFFFF, "right"));
    _entReadText->set_width(100);
    _entReadText->set_height(20);
    // Pinned to the right edge: a 640-pixel window and a 100-pixel text give x = 540; update
    // repeats this every frame to follow resizes.
    _entRead->x = get_width() - _entReadText->get_width();
    _entRead->y = 0;
    _entRead->addChild(_entReadText);
    platform::Graphics& g = _entRead->graphics();
    g.clear();
    g.beginFill(0x000000, 0.5);
    // The box starts 20 pixels above the panel and is 40 tall, so only its rounded bottom half
    // shows; its width is 120 for the 100-pixel text.
    consolesupport::drawRoundRect(g, 0, -20, _entReadText->get_width() + 20, 40, 40, 40);
    g.endFill();
    _sprite->addChild(_entRead);
}

void Console::buildFrameRate(bool big) {
    _fpsReadText->set_defaultTextFormat(format(16));
    _fpsReadText->set_width(70);
    _fpsReadText->set_height(20);
    _fpsReadText->x = 2;
    _fpsReadText->y = 1;
    _fpsRead->addChild(_fpsReadText);
    platform::Graphics& g = _fpsRead->graphics();
    g.clear();
    g.beginFill(0x000000, 0.75);
    // The box also starts 20 pixels left and above, so 320 pixels show in the big layout and 160
    // in the small one.
    consolesupport::drawRoundRect(g, -20, -20, big ? 340 : 180, 40, 40, 40);
    g.endFill();
    _sprite->addChild(_fpsRead);
}

void Console::buildTiming(bool big) {
    // x = 75 places the timing texts just right of the 70-pixel frame-rate text, which starts at x
    // = 2.
    _fpsInfo->x = 75;
    _fpsInfo->y = 0;
    for (const auto& text : {_fpsInfoText0, _fpsInfoText1}) {
        text->set_defaultTextFormat(format(8, 0xAAAAAA));
        text->set_width(60);
        text->set_height(20);
        _fpsInfo->addChild(text);
    }
    _fpsInfoText1->x = 60;
    // In the small layout the timing panel is built but never shown.
    if (big) _sprite->addChild(_fpsInfo);

    _memReadText->set_defaultTextFormat(format(16));
    _memReadText->embedFonts = true;
    _memReadText->set_width(110);
    _memReadText->set_height(20);
    // Big layout: 75 + 60 + 60 + 5 = 200, right of both timing texts; small layout: 84, where the
    // hidden timing panel would be.
    _memReadText->x =
        big ? _fpsInfo->x + (_fpsInfoText0->get_width() + _fpsInfoText1->get_width() + 5) : _fpsInfo->x + 9;
    _memReadText->y = 1;
    // The memory text is a child of _fpsRead, not _fpsInfo, so it still shows when the timing
    // panel is left out.
    _fpsRead->addChild(_memReadText);
}

// The output and debug panels open with a title of the same look in the same place.
void Console::buildPanelTitle(platform::Sprite& panel, const std::shared_ptr<platform::TextField>& title,
                              const std::string& text) {
    title->set_defaultTextFormat(format(16, 0xFFFFFF));
    title->selectable = false;
    title->set_width(80);
    title->set_height(20);
    title->x = 2;
    title->y = 3;
    title->set_text(text);
    panel.addChild(title);
}

void Console::buildLog(bool big) {
    buildPanelTitle(*_logRead, _logReadText0, "OUTPUT:");
    _logReadText1->set_defaultTextFormat(big ? format(16, 0xFFFFFF) : format(8, 0xFFFFFF));
    _logReadText1->set_width(get_width());
    _logRead->addChild(_logReadText1);
    _sprite->addChild(_logRead);

    // Example: a 480-pixel window gives a 420-pixel log body, a track of (8, 24, 16, 412) and the
    // same track at y = 64 in window terms.
    _logHeight = get_height() - 60;
    _logBar = platform::Rectangle(8, 24, 16, _logHeight - 8);
    _logBarGlobal = _logBar;
    _logBarGlobal.y += 40;
    // Example: 420 / 16.5 gives 25 lines in the big layout and 420 / 8.5 gives 49 in the small
    // one.
    _logLines = toInt(_logHeight / (big ? 16.5 : 8.5));
}

void Console::buildDebugRead() {
    buildPanelTitle(*_debRead, _debReadText0, "DEBUG:");
    _debReadText1->set_defaultTextFormat(format(8, 0xFFFFFF));
    _debReadText1->set_width(160);
    // Example: a 480-pixel window gives a 120-pixel body.
    _debReadText1->set_height(toInt(get_height() * 0.25));
    _debReadText1->x = 2;
    _debReadText1->y = 24;
    _debRead->addChild(_debReadText1);
    _debRead->x = 0;
    // The panel's bottom meets the window's bottom: 480 - (24 + 120) = 336.
    _debRead->y = get_height() - (_debReadText1->y + _debReadText1->get_height());
    _sprite->addChild(_debRead);
}

void Console::buildButtons() {
    // The mode pair shares x = 0 and the run pair shares x = 20; updateButtons shows only one
    // image of each pair.
    _butDebug->x = _butOutput->x = 0;
    _butPlay->x = _butPause->x = 20;
    _butStep->x = 40;
    for (const auto& button : {_butDebug, _butOutput, _butPlay, _butPause, _butStep}) {
        button->y = 0;
        _butRead->addChild(button);
    }
    _butRead->y = 0;
    // Sets the bar's x and the buttons' visibility before the bar is first shown.
    updateButtons();
    platform::Graphics& g = _butRead->graphics();
    g.clear();
    g.beginFill(0x000000, 0.75);
    // As with the other panels, 80 of the 100-pixel box shows, below its rounded top.
    consolesupport::drawRoundRect(g, -20, -20, 100, 40, 40, 40);
    g.endFill();
    _sprite->addChild(_butRead);
}

void Console::captureTraces() {
    std::weak_ptr<int> alive = _alive;
    // A trace site names its source file, not a class: the file's stem stands for the class it holds
    // ("engine/masks/Grid.cpp" gives "Grid").
    platform::setTraceSink([alive, this](const char* file, int line, const std::string& message) {
        if (!alive.expired()) traceLog(message, std::filesystem::path(file).stem().string(), line);
    });
    // Tells the destructor to give the trace output back.
    _capturingTraces = true;
}

// ---- The backdrop ----

void Console::onResize(platform::Event*) {
    // The old backdrop is disposed before it is dropped, so each resize releases the previous
    // bitmap.
    if (_back->bitmapData) _back->bitmapData->dispose();
    _back->bitmapData = nullptr;
    int w = get_width();
    int h = get_height();
    // A window without area has no backdrop (a bitmap of no size cannot be made).
    if (w > 0 && h > 0) {
        std::shared_ptr<platform::BitmapData> back = bitmaps::create(w, h, true, 0xFFFFFFFF);
        _back->bitmapData = back;
        const std::shared_ptr<platform::BitmapData>& logo = _bmpLogo->bitmapData;
        if (logo) {
            QRW::matrix.identity();
            // Centres the logo: a 640-pixel backdrop and a 200-pixel logo give tx = 220; a logo
            // wider than the backdrop starts at 0.
            QRW::matrix.tx = std::max(0.0, (back->width() - logo->width()) * 0.5);
            QRW::matrix.ty = std::max(0.0, (back->height() - logo->height()) * 0.5);
            // Each factor is at most 1, so the logo is never enlarged.
            QRW::matrix.scale(std::min(1.0, static_cast<double>(w) / back->width()),
                              std::min(1.0, static_cast<double>(h) / back->height()));
            back->draw(*logo, &QRW::matrix, nullptr, platform::BlendMode::MULTIPLY);
        }
        // Drawing the backdrop onto itself in the inverting blend inverts every colour of an opaque
        // image; the colour transform does exactly that, in every renderer.
        back->colorTransform(back->rect(), platform::ColorTransform(-1, -1, -1, 1, 255, 255, 255, 0));
        // Halves alpha, so the backdrop is only half opaque over the scene.
        back->colorTransform(back->rect(), platform::ColorTransform(1, 1, 1, 0.5));
    }
    // The log is redrawn after every rebuild, even when the window has no area.
    updateLog();
}

// ---- Visibility and modes ----

void Console::show() {
    // _visible tracks whether _sprite is on the stage, which is separate from the sprite's own
    // visible flag used by get_visible and set_visible.
    if (_visible) return;
    if (QRW::stage) QRW::stage->addChild(_sprite);
    _visible = true;
}

void Console::hide() {
    if (!_visible) return;
    if (QRW::stage) QRW::stage->removeChild(_sprite.get());
    _visible = false;
}

bool Console::get_visible() const {
    // This reads the sprite's own flag, not _visible, so a console taken off the stage by hide can
    // still report true.
    return _sprite->visible;
}

bool Console::set_visible(bool value) {
    _sprite->visible = value;
    // The log is redrawn only after enable, and only when the overlay becomes visible.
    if (_enabled && value) updateLog();
    return _sprite->visible;
}

bool Console::set_debugDraw(bool value) {
    debugDraw = value;
    // false keeps the entities already fetched and only works out again which of them are on
    // screen.
    updateEntityLists(false);
    renderEntities();
    return value;
}

bool Console::set_paused(bool value) {
    if (!_enabled) return false;
    _paused = value;
    // The engine's paused flag follows the console's view; the play button can later change it
    // alone.
    if (QRW::engine) QRW::engine->paused = value;
    _back->visible = value;
    // The boxes belong to the inspector: entering the log view must not show an old drawing of them.
    _entScreen->visible = value && _debug;
    _butRead->visible = value;
    if (value) {
        // Re-entering the inspector goes through set_debug, which refetches the entities; the log
        // mode only redraws.
        if (_debug)
            set_debug(true);
        else
            updateLog();
    } else {
        // The running view always shows the log panel, and the selection and fetched lists are
        // dropped, so nothing stays selected after a resume.
        _debRead->visible = false;
        _logRead->visible = true;
        updateLog();
        ENTITY_LIST.clear();
        SCREEN_LIST.clear();
        SELECT_LIST.clear();
    }
    return _paused;
}

bool Console::set_debug(bool value) {
    if (!_enabled) return false;
    _debug = value;
    // The debug read-out and the log panel are never shown together.
    _debRead->visible = value;
    _logRead->visible = !value;
    if (value)
        updateEntityLists();
    else
        updateLog();
    renderEntities();
    return _debug;
}

// ---- The frame ----

void Console::update() {
    // hide stops the per-frame work, but set_visible(false) does not.
    if (!_enabled || !_visible) return;

    _entRead->x = get_width() - _entReadText->get_width();
    // The layer list stays 20 pixels in from the right edge and centred vertically, whatever the
    // window size.
    _layerList->x = get_width() - _layerList->get_width() - 20;
    _layerList->y = (get_height() - _layerList->get_height()) * 0.5;
    bool enginePaused = QRW::engine && QRW::engine->paused;
    // The layer list shows only while the engine itself is stopped and the inspector is on, so
    // pressing play hides it.
    _layerList->visible = enginePaused && _debug;

    // The bar is visible only in the paused view, so buttons are placed and clicked only there.
    if (_butRead->visible) updateButtons();

    if (_paused) {
        if (_debug) {
            std::shared_ptr<Scene> scene = QRW::get_scene();
            int count = scene ? scene->get_count() : 0;
            // A full refetch happens only when the count changes: a scene of 11 against a list of
            // 10 refetches, an equal count only rechecks what is on screen.
            updateEntityLists(count != static_cast<int>(ENTITY_LIST.size()));
            // The play button may have changed the engine's state during updateButtons.
            if (QRW::engine && QRW::engine->paused) {
                handlePausedMouseAndKeys();
            } else {
                // The play button runs the engine inside the paused view, so the boxes and
                // read-outs are redrawn every frame to follow moving entities.
                renderEntities();
                updateFPSRead();
                updateEntityCount();
            }
            updateDebugRead();
        } else if (_scrolling) {
            updateScrolling();
        } else if (Input::mousePressed) {
            startScrolling();
        }
    } else {
        updateFPSRead();
        updateEntityCount();
    }

    // The toggle is checked last, so the view switches only after this frame's work is done.
    if (Input::pressed(toggleKey)) set_paused(!_paused);
}

} // namespace quarrow
