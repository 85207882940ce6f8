#include "game/Chunk.h"

#include "game/Theme.h"

#include <cstdlib>
#include <vector>

namespace tessolin {

Chunk::Chunk(double x, double y, int value, Piece* owner) : Entity(x, y), value(value), owner(owner) {
    int cell = Theme::cellSize();
    setHitbox(cell, cell, 0, 0);
    set_graphic(image);
    set_type("chunk");
}

bool Chunk::checkNeighbors() {
    // Hitboxes of adjacent cells touch without overlapping, so a box moved by exactly one cell overlaps
    // only the cell there: never a diagonal one.
    std::vector<quarrow::Entity*> found;
    collideInto("chunk", x + width, y, found);
    collideInto("chunk", x - width, y, found);
    collideInto("chunk", x, y + height, found);
    collideInto("chunk", x, y - height, found);
    for (quarrow::Entity* entity : found) {
        auto* other = dynamic_cast<Chunk*>(entity);
        if (!other || other->owner == owner) continue;
        if (played && other->played && std::abs(value - other->value) == 1) {
            matched = true;
            return true;
        }
    }
    matched = false;
    return false;
}

} // namespace tessolin
