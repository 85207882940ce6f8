// A convex polygon mask: corner points relative to the mask's frame, the unit normals of its edges
// (its axes), an integer bounding box, and a rotation about an origin point. Against boxes and other
// polygons it runs the separating-axis test, against a tile grid the same test for each solid tile it
// reaches, and against a circle a point-in-polygon test followed by the closest point of each edge.
#pragma once

#include "engine/masks/Hitbox.h"
#include "platform/Geom.h"

#include <memory>
#include <optional>
#include <vector>

namespace quarrow {
class Entity;
}

namespace quarrow::masks {

class Circle;
class Grid;

class Polygon : public Hitbox {
public:
    /// The class name of a polygon.
    static constexpr const char* CLASS_NAME = "com.quarrow.masks.Polygon";
    /// Two axes closer than this in both components count as one.
    static constexpr double EPSILON = 1e-9;
    /// The message when a polygon would have fewer than 3 corners.
    static constexpr const char* TOO_FEW_SIDES = "The polygon needs at least 3 sides.";

    /// A polygon of the given corners (in order, frame coordinates) turned about origin ((0, 0) when not
    /// given); throws for fewer than 3 corners.
    explicit Polygon(std::vector<platform::Point> points,
                     std::optional<platform::Point> origin = std::nullopt);

    /// A regular polygon of radius with its first corner at (0, radius), turned about its centre by angle
    /// degrees; throws for fewer than 3 sides.
    static std::shared_ptr<Polygon> createPolygon(int sides = 3, double radius = 100, double angle = 0);
    /// A polygon from a flat array x0, y0, x1, y1, …; a missing last y reads as 0.
    static std::shared_ptr<Polygon> createFromArray(const std::vector<double>& points);

    /// Pivot of rotation, in frame coordinates.
    platform::Point origin;
    /// Left of the bounding box, relative to the parent position (offset included); kept by update.
    int minX = 0;
    /// Top of the bounding box; kept by update.
    int minY = 0;
    /// Right of the bounding box; kept by update.
    int maxX = 0;
    /// Bottom of the bounding box; kept by update.
    int maxY = 0;

    /// The polygon against the box of the other mask's parent: separating axes vertical, horizontal, then its
    /// own.
    bool collideMask(Mask& other) override;
    /// The polygon against a hitbox's rectangle, as collideMask.
    bool collideHitbox(Hitbox& other) override;
    /// Each solid tile of grid as a box against the polygon; touching counts.
    virtual bool collideGrid(Grid& grid);
    /// Whether the circle's centre lies inside the polygon or the circle reaches an edge; touching counts.
    virtual bool collideCircle(Circle& circle);
    /// Both polygons' axes as separating-axis candidates; touching polygons collide.
    virtual bool collidePolygon(Polygon& other);
    /// The interval of the corners along axis, in frame coordinates.
    void project(const platform::Point& axis, Projection& projection) const override;
    /// Recomputes the bounding box; writes it into the enclosing list, or else into the parent.
    void update() override;
    /// A translucent blue fill of the shape and a small circle at the origin.
    void debugDraw(platform::Graphics& graphics, double scaleX, double scaleY) override;

    /// Accumulated rotation in degrees.
    virtual double get_angle() const { return _angle; }
    /// Turns the polygon to value degrees and, while attached or listed, refreshes its bounds; returns value.
    virtual double set_angle(double value);
    /// The corners, in order.
    virtual const std::vector<platform::Point>& get_points() const { return _points; }
    /// Replaces the corners (throws for fewer than 3) and, while attached or listed, the axes and bounds.
    virtual const std::vector<platform::Point>& set_points(std::vector<platform::Point> value);
    /// Turns the corners and axes by angle degrees about origin, counter-clockwise on the screen; the
    /// bounds are left as they were.
    virtual void rotate(double angle);
    /// One unit normal per edge, the first for the edge closing from the last corner to the first.
    virtual void generateAxes();
    /// Drops axes parallel or opposite to another, so each edge direction is tested once.
    virtual void removeDuplicateAxes();
    /// generateAxes, removeDuplicateAxes, then update.
    virtual void updateAxes();

protected:
    /// Whether axis separates this polygon from other, with this polygon's projection shifted by the
    /// offset (offX, offY) of its frame from the point other projects from.
    bool separatedOn(const platform::Point& axis, const Mask& other, double offX, double offY) const;
    /// Whether the polygon is attached to an entity or held by a list.
    bool placed() const { return list || get_parent(); }

    double _angle = 0;                    ///< storage of angle
    std::vector<platform::Point> _points; ///< storage of points
    std::vector<platform::Point> _axes;   ///< unit edge normals after duplicate removal
    /// The entity that stands for a grid tile's place in collideGrid.
    std::shared_ptr<Entity> _fakeEntity;
    /// The box of a grid tile in collideGrid, parented to _fakeEntity.
    std::shared_ptr<Hitbox> _fakeTileHitbox;
};

} // namespace quarrow::masks
