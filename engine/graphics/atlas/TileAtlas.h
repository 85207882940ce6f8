// A texture cut once into a grid of equal regions, numbered row by row: the frames of sprite strips and
// particles.
#pragma once

#include "engine/graphics/atlas/Atlas.h"
#include "engine/graphics/atlas/AtlasRegion.h"

#include <memory>
#include <vector>

namespace quarrow {

class TileAtlas : public Atlas {
public:
    /// An uncut atlas over source.
    explicit TileAtlas(std::shared_ptr<AtlasData> source);

    /// Region index; throws "Atlas doesn't have a region number "…"" at or beyond the region count;
    /// null for a negative index.
    virtual std::shared_ptr<AtlasRegion> getRegion(int index) const;
    /// Cuts the grid of tileWidth × tileHeight cells, each followed by the margins; partial cells at the
    /// edges are dropped. Only the first call cuts. Throws std::invalid_argument for a tile size below 1.
    virtual void prepare(int tileWidth, int tileHeight, int tileMarginWidth = 0, int tileMarginHeight = 0);
    /// Number of regions cut.
    int regionCount() const { return static_cast<int>(_regions.size()); }

protected:
    std::vector<std::shared_ptr<AtlasRegion>> _regions; ///< cell i of the grid is element i
};

} // namespace quarrow
