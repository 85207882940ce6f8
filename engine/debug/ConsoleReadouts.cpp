// What the console writes and draws: the frame-rate, timing and memory texts, the entity count, the
// debug read-out, the log and its panel, the entity lists the inspector works on and the entity boxes.
#include "engine/debug/Console.h"

#include "engine/Entity.h"
#include "engine/LogText.h"
#include "engine/QRW.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/debug/ConsoleSupport.h"
#include "engine/utils/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace quarrow {

// ---- The log ----

void Console::log(const std::vector<std::string>& data) {
    // Parts are joined with single spaces, then split at each newline into separate entries. For
    // example, {"a", "b\nc"} adds "a b" and "c". A trailing newline adds an empty last entry, and
    // an empty data list adds one empty entry.
    std::string s;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i > 0) s += ' ';
        s += data[i];
    }
    std::size_t start = 0;
    while (true) {
        std::size_t end = s.find('\n', start);
        if (end == std::string::npos) {
            LOG.push_back(s.substr(start));
            break;
        }
        LOG.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    // The panel is redrawn only while the console is enabled and shown. Otherwise the entries stay
    // in LOG until the next updateLog.
    if (_enabled && _sprite->visible) updateLog();
}

void Console::traceLog(const std::string& v, const std::string& className, int lineNumber) {
    // Newlines are not split here, unlike in log. For example, ("hit", "Player", 12) makes
    // "Player(12): hit".
    std::string s = className + "(" + std::to_string(lineNumber) + "): " + v;
    LOG.push_back(s);
    // The entry also goes to standard output and is flushed, so it appears at once.
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (_enabled && _sprite->visible) updateLog();
}

// Names are appended as given and duplicates are kept, so a name watched twice is printed twice in
// the debug read-out.
void Console::watch(const std::vector<std::string>& properties) {
    // An empty list has no first name to add.
    WATCH_LIST.insert(WATCH_LIST.end(), properties.begin(), properties.end());
}

// While paused, the log fills the console from y 40 with a scroll bar and shows a window of
// _logLines entries chosen by _logScroll, and the read-out texts become selectable. Otherwise a
// 20-pixel strip at the bottom shows only the newest entry, and every text is unselectable.
void Console::updateLog() {
    const double width = get_width();
    _logHeight = get_height() - 60;
    _logBar.height = _logHeight - 8;
    const long long length = static_cast<long long>(LOG.size());
    platform::Graphics& g = _logRead->graphics();
    g.clear();

    if (_paused) {
        _logRead->y = 40;
        g.beginFill(0x000000, 0.75);
        consolesupport::drawTitleTab(g, _logReadText0->get_width());
        g.drawRect(0, 20, width, _logHeight);
        g.beginFill(0x202020, 1);
        consolesupport::drawRoundRect(g, _logBar.x, _logBar.y, _logBar.width, _logBar.height, 16, 16);
        // The thumb appears only when entries outnumber the visible lines. It travels the bar's
        // height minus 16 as _logScroll goes from 0 to 1, so a bar 200 high at scroll 0.5 puts it
        // at the bar's y + 2 + 92.
        if (length > _logLines) {
            g.beginFill(0xFFFFFF, 1);
            double thumbY = toInt(_logBar.y + 2 + (_logBar.height - 16) * _logScroll);
            consolesupport::drawRoundRect(g, _logBar.x + 2, thumbY, 12, 12, 12, 12);
        }
        g.endFill();

        std::string text;
        if (length > 0) {
            // With 100 entries, 30 lines and _logScroll 0.5, start is round(70 × 0.5) = 35, so
            // entries 35 to 64 are shown. A log that fits entirely starts at 0.
            long long start = 0;
            if (length > _logLines)
                start = static_cast<long long>(std::floor((length - _logLines) * _logScroll + 0.5));
            long long end = start + std::min<long long>(_logLines, length);
            // A window too small for any line leaves nothing to show, and nothing is read past the log.
            for (long long i = std::max(0LL, start); i < end && i < length; ++i)
                text += LOG[static_cast<std::size_t>(i)] + "\n";
        }
        _logReadText1->set_text(text);
        _logReadText1->set_height(_logHeight);
        _logReadText1->x = 32;
        _logReadText1->y = 24;
        for (const auto& field :
             {_fpsReadText, _fpsInfoText0, _fpsInfoText1, _memReadText, _entReadText, _debReadText1})
            field->selectable = true;
    } else {
        _logRead->y = get_height() - 40;
        _logReadText1->set_height(20);
        g.beginFill(0x000000, 0.75);
        consolesupport::drawTitleTab(g, _logReadText0->get_width());
        g.drawRect(0, 20, width, 20);
        g.endFill();
        // An empty log shows an empty strip.
        _logReadText1->set_text(LOG.empty() ? std::string() : LOG.back());
        _logReadText1->x = 2;
        _logReadText1->y = 21;
        for (const auto& field : {_logReadText1, _fpsReadText, _fpsInfoText0, _fpsInfoText1, _memReadText,
                                  _entReadText, _debReadText0, _debReadText1})
            field->selectable = false;
    }
}

// ---- Texts ----

void Console::updateFPSRead() {
    using logtext::number;
    _fpsReadText->set_text("FPS: " + std::to_string(toInt(QRW::frameRate)));
    _fpsInfoText0->set_text("Update: " + number(QRW::_updateTime) +
                            "ms\nRender: " + number(QRW::_renderTime) + "ms");
    _fpsInfoText1->set_text("System: " + number(QRW::_systemTime) + "ms\nGame: " + number(QRW::_gameTime) +
                            "ms");
    double bytes = totalMemory();
    // Bytes become megabytes rounded to two places, so 5,505,024 bytes reads 5.25.
    double megabytes = std::floor(bytes / 1024 / 1024 * 100 + 0.5) / 100;
    // The "Mem: " prefix is written only on a console at least BIG_WIDTH_THRESHOLD wide.
    std::string prefix = get_width() >= BIG_WIDTH_THRESHOLD ? "Mem: " : "";
    _memReadText->set_text(prefix + number(megabytes) + "MB");
}

double Console::totalMemory() const {
    return consolesupport::processMemory();
}

void Console::updateEntityCount() {
    std::shared_ptr<Scene> scene = QRW::get_scene();
    // With no scene the text reads "0 Entities".
    _entReadText->set_text(std::to_string(scene ? scene->get_count() : 0) + " Entities");
}

void Console::updateDebugRead() {
    using logtext::number;
    const bool big = get_width() >= BIG_WIDTH_THRESHOLD;
    std::shared_ptr<Scene> scene = QRW::get_scene();
    double cameraX = scene ? scene->camera->x : 0;
    double cameraY = scene ? scene->camera->y : 0;
    // The mouse is given in scene coordinates: the scene camera plus the screen's mouse, with each
    // part taken as 0 when the scene or screen is missing. The Camera line below reads QRW::camera
    // instead.
    int mx = toInt(cameraX + (QRW::screen ? QRW::screen->get_mouseX() : 0));
    int my = toInt(cameraY + (QRW::screen ? QRW::screen->get_mouseY() : 0));
    std::string s = "Mouse: " + std::to_string(mx) + ", " + std::to_string(my) +
                    "\nCamera: " + number(QRW::camera->x) + ", " + number(QRW::camera->y);

    // Expired entities are pruned first, so the count is of live entities and the lock in the
    // single-selection branch finds a live one.
    std::erase_if(SELECT_LIST, [](const std::weak_ptr<Entity>& e) { return e.expired(); });
    if (SELECT_LIST.size() > 1) {
        s += "\n\nSelected: " + std::to_string(SELECT_LIST.size());
    } else if (SELECT_LIST.size() == 1) {
        std::shared_ptr<Entity> e = SELECT_LIST.front().lock();
        s += "\n\n- " + e->get_class() + " -\n";
        // A watched name for which getField gives no value is skipped.
        for (const std::string& name : WATCH_LIST) {
            // The stored field, not the property as its getter reads it.
            if (std::optional<double> value = e->getField(name)) s += "\n" + name + ": " + number(*value);
        }
    }

    _debReadText1->set_text(s);
    // Text size 16 is used on a big console and 8 otherwise.
    _debReadText1->setTextFormat(format(big ? 16 : 8, 0xFFFFFF, "left"));
    // The text is 4 pixels wider than its content, and never narrower than the title text.
    _debReadText1->set_width(std::max(_debReadText1->get_textWidth() + 4, _debReadText0->get_width()));
    _debReadText1->set_height(_debReadText1->y + _debReadText1->get_textHeight() + 4);
    // The panel's bottom sits on the console's bottom edge.
    _debRead->y = toInt(get_height() - _debReadText1->get_height());

    platform::Graphics& g = _debRead->graphics();
    g.clear();
    g.beginFill(0x000000, 0.75);
    consolesupport::drawTitleTab(g, _debReadText0->get_width());
    // The background reaches 20 pixels past each side, so its 40 × 40 corners round outside the
    // text.
    consolesupport::drawRoundRect(g, -20, 20, _debReadText1->get_width() + 40, get_height() - _debRead->y, 40,
                                  40);
    g.endFill();
}

// ---- The inspector's entities ----

void Console::updateEntityLists(bool fetchList) {
    // A refetch reloads every entity from the scene and zeroes the layer counts. The counts are
    // zeroed rather than cleared, so known layers keep a 0 entry, which LayerList::set leaves out.
    std::shared_ptr<Scene> scene = QRW::get_scene();
    if (fetchList) {
        ENTITY_LIST.clear();
        if (scene) {
            std::vector<Entity*> all;
            scene->getAll(all);
            for (Entity* e : all)
                ENTITY_LIST.push_back(e->weak_from_this());
        }
        for (auto& [layer, count] : LAYER_LIST)
            count = 0;
    }
    // The on-screen list is rebuilt on every call. It holds live entities that are in a scene,
    // overlap the camera rectangle of QRW::width × QRW::height and are on a visible layer.
    SCREEN_LIST.clear();
    std::erase_if(SELECT_LIST, [](const std::weak_ptr<Entity>& e) { return e.expired(); });

    for (const std::weak_ptr<Entity>& ref : ENTITY_LIST) {
        std::shared_ptr<Entity> e = ref.lock();
        if (!e) continue;
        if (scene && e->get_scene()) {
            double ex = e->get_x();
            double ey = e->get_y();
            bool onScreen =
                e->collideRect(ex, ey, scene->camera->x, scene->camera->y, QRW::width, QRW::height);
            if (onScreen && scene->layerVisible(e->get_layer())) SCREEN_LIST.push_back(e);
        }
        // Layer counts include every live entity, whether on screen or not.
        if (fetchList) ++LAYER_LIST[e->get_layer()];
    }
    // The layer panel is rebuilt only on a refetch.
    if (fetchList) _layerList->set(LAYER_LIST);
}

// The overlay is placed over the screen on every call and hidden outside debug mode. In debug mode
// it draws, for each live entity in SCREEN_LIST, its box, its mask when debugDraw is on, and a
// circle of radius 3 at its origin. Selected entities are drawn in white.
void Console::renderEntities() {
    _entScreen->visible = _debug;
    _entScreen->x = QRW::screen ? QRW::screen->get_x() : 0;
    _entScreen->y = QRW::screen ? QRW::screen->get_y() : 0;
    if (!_debug) return;

    const double sx = QRW::screen ? QRW::screen->get_fullScaleX() : 1;
    const double sy = QRW::screen ? QRW::screen->get_fullScaleY() : 1;
    const platform::Point& camera = *QRW::camera;
    platform::Graphics& g = _entScreen->graphics();
    g.clear();
    for (const std::weak_ptr<Entity>& ref : SCREEN_LIST) {
        std::shared_ptr<Entity> e = ref.lock();
        if (!e) continue;
        std::shared_ptr<Graphic> graphic = e->get_graphic();
        // An entity without a graphic scrolls fully with the camera. For example, x 200, originX
        // 8, camera x 100, scrollX 0.5 and scale 2 put the box's left edge at (200 − 8 − 50) × 2 =
        // 284.
        double scrollX = graphic ? graphic->scrollX : 1;
        double scrollY = graphic ? graphic->scrollY : 1;
        bool isSelected = selected(*e);
        std::uint32_t boxColor = isSelected ? 0xFFFFFF : 0xFF0000;
        std::uint32_t originColor = isSelected ? 0xFFFFFF : 0x00FF00;
        double ex = e->get_x();
        double ey = e->get_y();
        // An entity with zero width or height gets only the origin circle.
        if (e->width != 0 && e->height != 0) {
            g.lineStyle(1, boxColor);
            g.drawRect((ex - e->originX - camera.x * scrollX) * sx,
                       (ey - e->originY - camera.y * scrollY) * sy, e->width * sx, e->height * sy);
            if (debugDraw && e->get_mask()) {
                g.lineStyle(1, 0x0000FF);
                e->get_mask()->debugDraw(g, sx, sy);
            }
        }
        g.lineStyle(1, originColor);
        g.drawCircle((ex - camera.x * scrollX) * sx, (ey - camera.y * scrollY) * sy, 3);
    }
}

} // namespace quarrow
