/*
 * Gives the base graphic its empty drawing bodies and its table of names (x, y, scrollX, scrollY),
 * which getProperty and setProperty look names up in.
 */
#include "engine/Graphic.h"

namespace quarrow {

void Graphic::render(platform::BitmapData&, const platform::Point&, const platform::Point&) {}

void Graphic::renderAtlas(int, const platform::Point&, const platform::Point&) {}

const PropertyTable<Graphic>& Graphic::properties() {
    // Built once, on the first call, and afterwards shared by every graphic.
    static const PropertyTable<Graphic> table = [] {
        PropertyTable<Graphic> t;
        // x and y go through the virtual getters and setters, so a subclass that overrides set_x
        // is reached by name as well; scrollX and scrollY are plain fields.
        t.add("x", [](const Graphic& g) { return g.get_x(); }, [](Graphic& g, double v) { g.set_x(v); });
        t.add("y", [](const Graphic& g) { return g.get_y(); }, [](Graphic& g, double v) { g.set_y(v); });
        t.add("scrollX", [](const Graphic& g) { return g.scrollX; }, [](Graphic& g, double v) { g.scrollX = v; });
        t.add("scrollY", [](const Graphic& g) { return g.scrollY; }, [](Graphic& g, double v) { g.scrollY = v; });
        return t;
    }();
    return table;
}

// An unknown name gives nullopt here, and false from setProperty.
std::optional<double> Graphic::getProperty(std::string_view name) const { return properties().get(*this, name); }

bool Graphic::setProperty(std::string_view name, double value) { return properties().set(*this, name, value); }

} // namespace quarrow
