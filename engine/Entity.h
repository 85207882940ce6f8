// An object of a scene: a position, a rectangular hitbox (size and origin), an optional collision mask,
// a collision type, a render layer, an optional instance name, a graphic that draws it and, as a Tweener,
// its own tweens. The scene adds, updates, draws and recycles entities; while an entity is a member, its
// layer, type and name setters keep the scene's registries current at once.
#pragma once

#include "engine/EntityList.h"
#include "engine/Graphic.h"
#include "engine/Mask.h"
#include "engine/PropertyAccess.h"
#include "engine/SolidType.h"
#include "engine/Tweener.h"
#include "platform/BitmapData.h"
#include "platform/Geom.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarrow {

class Scene;

/// A plain record of a box, for setHitboxTo: its origin is used only when both values are given.
struct HitboxRecord {
    double width = 0;
    double height = 0;
    double x = 0;
    double y = 0;
    std::optional<double> originX;
    std::optional<double> originY;
};

class Entity : public Tweener, public PropertyAccess, public std::enable_shared_from_this<Entity> {
public:
    /// An entity at (x, y), optionally with a graphic and a mask, in no scene.
    explicit Entity(double x = 0, double y = 0, std::shared_ptr<Graphic> graphic = nullptr,
                    std::shared_ptr<Mask> mask = nullptr);
    ~Entity() override;

    /// The placeholder that stands for "no entity" (a mask with it as parent has none).
    static Entity* _EMPTY();
    /// Lets go of the placeholder; the next _EMPTY makes a new one (quarrow::resetGlobals).
    static void releaseEmpty();

    /// The scene draws the entity only while this is set.
    bool visible = true;
    /// Whether collision tests consider the entity.
    bool collidable = true;
    /// Stored horizontal position (get_x adds the camera when followCamera is set).
    double x = 0;
    /// Stored vertical position.
    double y = 0;
    /// The position as read is the stored one plus the camera position.
    bool followCamera = false;
    /// Hitbox width.
    int width = 0;
    /// Hitbox height.
    int height = 0;
    /// Distance from the hitbox's left edge to the position.
    int originX = 0;
    /// Distance from the hitbox's top edge to the position.
    int originY = 0;
    /// Software drawing only: the bitmap the graphic draws into instead of the screen buffer.
    std::shared_ptr<platform::BitmapData> renderTarget;
    /// The entity's box as a mask, parented to the entity for its whole life.
    std::shared_ptr<Mask> HITBOX;

    /// Horizontal position, plus the camera's when followCamera is set.
    virtual double get_x() const;
    /// Stores the horizontal position as given; returns it.
    virtual double set_x(double value);
    /// Vertical position, plus the camera's when followCamera is set.
    virtual double get_y() const;
    /// Stores the vertical position as given; returns it.
    virtual double set_y(double value);

    /// Called by the scene right after the entity became a member.
    virtual void added() {}
    /// Called by the scene while the entity is being removed (it still sees its scene).
    virtual void removed() {}
    /// Draws the graphic through its software or hardware path.
    virtual void render();

    /// Whether the entity's box touches the camera's view of its scene; false outside a scene.
    virtual bool get_onCamera();
    /// The owning scene, null outside one.
    virtual Scene* get_world() const { return _scene; }
    /// The owning scene, null outside one.
    virtual Scene* get_scene() const { return _scene; }

    /// width × 0.5.
    virtual double get_halfWidth() const { return width * 0.5; }
    /// height × 0.5.
    virtual double get_halfHeight() const { return height * 0.5; }
    /// Horizontal centre of the box.
    virtual double get_centerX() const { return get_left() + width * 0.5; }
    /// Vertical centre of the box.
    virtual double get_centerY() const { return get_top() + height * 0.5; }
    /// Left edge of the box.
    virtual double get_left() const { return get_x() - originX; }
    /// Right edge of the box.
    virtual double get_right() const { return get_left() + width; }
    /// Top edge of the box.
    virtual double get_top() const { return get_y() - originY; }
    /// Bottom edge of the box.
    virtual double get_bottom() const { return get_top() + height; }

    /// Render layer.
    virtual int get_layer() const { return _layer; }
    /// Moves the entity to layer value (to the tail of its list while in a scene); returns the layer.
    virtual int set_layer(int value);
    /// Collision type; empty for none.
    virtual const std::string& get_type() const { return _type; }
    /// Changes the collision type, moving between the scene's type lists; returns the type.
    virtual const std::string& set_type(const std::string& value);
    /// The entity's own collision mask, null for none.
    virtual std::shared_ptr<Mask> get_mask() const { return _mask; }
    /// Adopts mask m (taking it from an entity that had it), releasing the previous one; returns m.
    virtual std::shared_ptr<Mask> set_mask(std::shared_ptr<Mask> m);
    /// The graphic that draws the entity.
    virtual std::shared_ptr<Graphic> get_graphic() const { return _graphic; }
    /// Replaces the graphic; returns it.
    virtual std::shared_ptr<Graphic> set_graphic(std::shared_ptr<Graphic> g);
    /// Adds g to what the entity shows (making a graphic list of the old and new graphic); returns g.
    /// A graphic the list rejects leaves the entity's graphic as it was.
    virtual std::shared_ptr<Graphic> addGraphic(std::shared_ptr<Graphic> g);
    /// Instance name; empty for none.
    virtual const std::string& get_name() const { return _name; }
    /// Renames the entity, keeping the scene's name map current; returns the name.
    virtual const std::string& set_name(const std::string& value);

    /// Sets the hitbox size and origin.
    virtual void setHitbox(int width = 0, int height = 0, int originX = 0, int originY = 0);
    /// Takes the box of an object answering to width, height, x and y: origin −int(x), −int(y).
    virtual void setHitboxTo(const PropertyAccess& o);
    /// Takes the box of a rectangle: origin −int(x), −int(y).
    virtual void setHitboxTo(const platform::Rectangle& r);
    /// Takes the box of a plain record, with its origin when it gives both values.
    virtual void setHitboxTo(const HitboxRecord& r);
    /// Sets the origin.
    virtual void setOrigin(int x = 0, int y = 0);
    /// Puts the origin at the centre of the box (truncated).
    virtual void centerOrigin();
    /// Puts the graphic's offset at the centre of the box.
    virtual void centerGraphicInRect();

    // ---- Collision and movement ----
    // Every test places the entity at a trial position (x, y, in the coordinates of the position as read)
    // for its duration and restores the stored position afterwards, even when a mask test throws.
    // Entity against entity is strict (touching edges do not collide), against a rectangle inclusive,
    // against a point half-open. Boxes are tested before any mask is asked.

    /// The first collidable member of type's list (most recently registered first), other than this
    /// entity, that overlaps this entity placed at (x, y); null outside a scene or when not collidable.
    virtual Entity* collide(const std::string& type, double x, double y);
    /// collide for one type, or for each type of a list in its order until one finds an entity.
    virtual Entity* collideTypes(const SolidType& types, double x, double y);
    /// e when both are collidable and e overlaps this entity placed at (x, y); null otherwise.
    virtual Entity* collideWith(Entity& e, double x, double y);
    /// Appends every member of type's list that collide would accept, in list order.
    virtual void collideInto(const std::string& type, double x, double y, std::vector<Entity*>& into);
    /// collideInto for each type in order; nothing outside a scene.
    virtual void collideTypesInto(const std::vector<std::string>& types, double x, double y,
                                  std::vector<Entity*>& into);
    /// Whether the box at (x, y) touches the rectangle (inclusively), the mask deciding when there is one.
    virtual bool collideRect(double x, double y, double rX, double rY, double rWidth, double rHeight);
    /// Whether the point lies in the half-open box at (x, y), the mask deciding when there is one.
    virtual bool collidePoint(double x, double y, double pX, double pY);

    /// Distance to e: between the boxes (0 when they overlap) with useHitboxes, else between the positions.
    virtual double distanceFrom(const Entity& e, bool useHitboxes = false) const;
    /// Distance to a point: from the box (0 inside) with useHitbox, else from the position.
    virtual double distanceToPoint(double px, double py, bool useHitbox = false) const;
    /// Distance between the box and a rectangle; 0 when they overlap.
    virtual double distanceToRect(double rX, double rY, double rWidth, double rHeight) const;

    /// Moves by (x, y) with the fractions carried to the next call; with solid types, stops at the first
    /// solid entity whose moveCollideX or moveCollideY hook says so, stepping unit by unit when sweep is
    /// set or the destination is blocked.
    virtual void moveBy(double x, double y, const std::optional<SolidType>& solidType = std::nullopt,
                        bool sweep = false);
    /// moveBy the difference between (x, y) and the position.
    virtual void moveTo(double x, double y, const std::optional<SolidType>& solidType = std::nullopt,
                        bool sweep = false);
    /// Moves towards (x, y) by at most amount.
    virtual void moveTowards(double x, double y, double amount,
                             const std::optional<SolidType>& solidType = std::nullopt, bool sweep = false);
    /// Moves amount along angle degrees (0 towards +x, 90 up the screen).
    virtual void moveAtAngle(double angle, double amount, const std::optional<SolidType>& solidType = std::nullopt,
                             bool sweep = false);
    /// A unit step along x would touch e: true stops the horizontal movement, false steps on.
    virtual bool moveCollideX(Entity& e);
    /// A unit step along y would touch e: true stops the vertical movement, false steps on.
    virtual bool moveCollideY(Entity& e);
    /// Keeps the box within [left + margin, right − margin]; a box wider than that ends at the right bound.
    virtual void clampHorizontal(double left, double right, double margin = 0);
    /// Keeps the box within [top + margin, bottom − margin]; a box taller than that ends at the bottom bound.
    virtual void clampVertical(double top, double bottom, double margin = 0);

    /// The qualified name of the entity's own class (its string form).
    const std::string& get_class() const;
    /// The entity's string form: its class name.
    std::string toString() const { return get_class(); }

    std::optional<double> getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, double value) override;
    std::optional<double> getField(std::string_view name) const override;
    bool setField(std::string_view name, double value) override;
    /// The names an entity answers to; subclasses start their own table from this one.
    static const PropertyTable<Entity>& properties();

protected:
    friend class Scene;
    friend class EntityList;

    Scene* _scene = nullptr;                 ///< owning scene; written only by the scene
    std::string _type;                       ///< storage of type
    int _layer = 0;                          ///< storage of layer
    std::string _name;                       ///< storage of name
    std::shared_ptr<Entity> _recycleNext;    ///< link of the scene's recycled chain
    bool _inRecycledChain = false;           ///< set while linked in a recycled chain (its end included)
    std::shared_ptr<Mask> _mask;             ///< storage of mask
    double _x = 0;                           ///< stored x saved during a trial placement
    double _y = 0;                           ///< stored y saved during a trial placement
    double _moveX = 0;                       ///< fractional horizontal movement not yet applied
    double _moveY = 0;                       ///< fractional vertical movement not yet applied
    std::shared_ptr<Graphic> _graphic;       ///< storage of graphic
    platform::Point& _point;                 ///< scratch point shared by every entity (QRW::point)
    platform::Point& _camera;                ///< scratch camera shared by every entity (QRW::point2)

private:
    // Places the entity at a trial position for one collision test and puts it back when it ends.
    class TrialPlacement;
    // Whether this entity's box at (px, py) and e's box overlap strictly.
    bool overlapsEntity(const Entity& e, double px, double py) const;
    // Whether the masks of this entity and e agree that the two collide.
    bool masksCollide(Entity& e);

    EntityLink _links[3];                    // places in the scene's update, layer and type lists
    std::shared_ptr<Entity> _memberRef;      // the scene's strong reference while a member
    mutable std::string _class;
};

} // namespace quarrow
