// A world of entities that the engine runs while it is the current scene. Membership changes are queued
// (add, remove, recycle) and applied only at fixed points of the frame (updateLists), so hooks and update
// code may add and remove at any time. The scene keeps the registries through which its members are
// updated (in order of addition), drawn (by layer), found by type, class and name, and recycled.
#pragma once

#include "engine/ClassName.h"
#include "engine/Entity.h"
#include "engine/EntityList.h"
#include "engine/Graphic.h"
#include "engine/Mask.h"
#include "engine/Tweener.h"
#include "platform/DisplayObject.h"
#include "platform/Geom.h"

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace quarrow {

class Scene : public Tweener, public std::enable_shared_from_this<Scene> {
public:
    /// An empty, visible, active scene with its camera at the origin.
    Scene();
    /// Lets go of every member, queued entity and recycled entity.
    ~Scene() override;

    /// The engine draws the scene only while this is set.
    bool visible = true;
    /// The scene's camera; the engine's global camera is this same object while the scene is current.
    std::shared_ptr<platform::Point> camera;
    /// The scene's display object, on the engine's display list while the scene is current.
    std::shared_ptr<platform::Sprite> sprite;

    /// The scene has just become current.
    virtual void begin() {}
    /// The scene is about to stop being current.
    virtual void end() {}
    /// The window gained the focus while this scene is current.
    virtual void focusGained() {}
    /// The window lost the focus while this scene is current.
    virtual void focusLost() {}

    /// Sets the display flag of a layer.
    virtual void showLayer(int layer, bool show = true);
    /// True when the layer is shown (a layer never mentioned is).
    virtual bool layerVisible(int layer) const;
    /// The comparator that keeps the layer list from the largest number to the smallest: b − a.
    virtual int layerSort(int a, int b) const { return b - a; }
    /// Draws the visible members, layer by layer from the largest number to the smallest and, within a
    /// layer, from the head of its list to the tail (the tail lies on top). In HARDWARE mode the pass
    /// opens and closes the tile batching into sprite.
    virtual void render();
    /// Puts e at the head of its layer's list (drawn first, beneath the others); false when e is not a
    /// member of this scene.
    virtual bool bringToFront(Entity& e);
    /// Puts e at the tail of its layer's list (drawn last, on top of the others); false when e is not a
    /// member of this scene.
    virtual bool sendToBack(Entity& e);
    /// True when e is a member of this scene; the order is left as it is.
    virtual bool bringForward(Entity& e);
    /// True when e is a member of this scene; the order is left as it is.
    virtual bool sendBackward(Entity& e);
    /// True when e is the head of this scene's list for e's layer.
    virtual bool isAtFront(const Entity& e) const;
    /// True when e is the tail of this scene's list for e's layer.
    virtual bool isAtBack(const Entity& e) const;
    /// The mouse's x in scene coordinates: the screen's mouse x plus the camera's, truncated.
    virtual int get_mouseX() const;
    /// The mouse's y in scene coordinates.
    virtual int get_mouseY() const;

    /// Queues e for addition; returns e.
    virtual std::shared_ptr<Entity> add(std::shared_ptr<Entity> e);
    /// Queues e for removal; returns e.
    virtual std::shared_ptr<Entity> remove(std::shared_ptr<Entity> e);
    /// Queues every member for removal, in update order; queued additions stay queued.
    virtual void removeAll();
    /// add for each entity of the list, in order.
    virtual void addList(const std::vector<std::shared_ptr<Entity>>& list);
    /// remove for each entity of the list, in order.
    virtual void removeList(const std::vector<std::shared_ptr<Entity>>& list);
    /// Queues a new inactive entity at (x, y) on layer showing graphic; returns it.
    virtual std::shared_ptr<Entity> addGraphic(std::shared_ptr<Graphic> graphic, int layer = 0, double x = 0,
                                               double y = 0);
    /// Queues a new invisible, inactive entity at (x, y) with mask and type; returns it.
    virtual std::shared_ptr<Entity> addMask(std::shared_ptr<Mask> mask, const std::string& type, int x = 0,
                                            int y = 0);
    /// An entity of class T from its recycled chain (as it was recycled), or a new one made from args;
    /// queued for addition when addToScene is set.
    template <typename T, typename... Args> std::shared_ptr<T> create(bool addToScene = true, Args&&... args);
    /// Queues e for removal and, once removed, for the recycled chain of its class; returns e.
    virtual std::shared_ptr<Entity> recycle(std::shared_ptr<Entity> e);
    /// Unlinks the recycled chain of a class (by its qualified name) and forgets it.
    virtual void clearRecycled(const std::string& className);
    /// Unlinks the recycled chain of class T and forgets it.
    template <typename T> void clearRecycled() { clearRecycled(qualifiedClassName(typeid(T))); }
    /// Unlinks and forgets every recycled chain.
    virtual void clearRecycledAll();

    /// Applies the queues: removals, then additions (when shouldAdd), then recycles.
    virtual void updateLists(bool shouldAdd = true);
    /// Runs each active member's tweens and update, and every active graphic's update.
    void update() override;

    /// Enters e in the update list and counts its class.
    virtual void addUpdate(Entity& e);
    /// Takes e out of the update list and uncounts its class.
    virtual void removeUpdate(Entity& e);
    /// Appends e to its layer's list, entering the layer in the layer list when new.
    virtual void addRender(Entity& e);
    /// Takes e out of its layer's list, forgetting the layer when it empties.
    virtual void removeRender(Entity& e);
    /// Puts e at the head of its type's list.
    virtual void addType(Entity& e);
    /// Takes e out of its type's list, forgetting the type when it empties.
    virtual void removeType(Entity& e);
    /// Makes e the holder of its name.
    virtual void registerName(Entity& e);
    /// Forgets e's name, only when e is the entity that holds it.
    virtual void unregisterName(Entity& e);

    // ---- Queries ----
    // They read the registries as they stand: an entity queued for addition is not seen yet, and one
    // queued for removal still is. Type lists are walked from their head, the most recently registered
    // member; the update list in order of addition; a layer list in drawing order. The collectors and the
    // Into variants append to the caller's array, after what it already holds.

    /// The first collidable member of type whose box touches the rectangle (inclusively).
    virtual Entity* collideRect(const std::string& type, double x, double y, double width, double height) const;
    /// Of the collidable members of type whose box contains the point, the one on the smallest layer
    /// (drawn last of them); the first found among equal layers.
    virtual Entity* collidePoint(const std::string& type, double x, double y) const;
    /// Appends every collidable member of type whose box touches the rectangle.
    virtual void collideRectInto(const std::string& type, double x, double y, double width, double height,
                                 std::vector<Entity*>& into) const;
    /// Appends every collidable member of type whose box contains the point.
    virtual void collidePointInto(const std::string& type, double x, double y, std::vector<Entity*>& into) const;
    /// Appends every member of type, collidable or not, whose position lies strictly inside the circle.
    virtual void collideCircleInto(const std::string& type, double x, double y, double radius,
                                   std::vector<Entity*>& into) const;
    /// The first member of type met by points sampled every precision units along the line from
    /// (fromX, fromY) towards (toX, toY); p, when given, receives the last free sample before the hit, or
    /// the end point when nothing is hit. At precision 1 the end point itself is not sampled, so a hit on
    /// the end alone is found only without p at a coarser precision.
    virtual Entity* collideLine(const std::string& type, int fromX, int fromY, int toX, int toY, int precision = 1,
                                platform::Point* p = nullptr) const;

    /// The member of type whose box is nearest the rectangle; ties go to the earlier in the list.
    virtual Entity* nearestToRect(const std::string& type, double x, double y, double width, double height) const;
    /// The member of type nearest e (e itself included): box to box with useHitboxes, else from e's box
    /// corner to each member's position.
    virtual Entity* nearestToEntity(const std::string& type, const Entity& e, bool useHitboxes = false) const;
    /// nearestToEntity among the members of type that are instances of T, in either mode.
    template <typename T> T* nearestToClass(const std::string& type, const Entity& e, bool useHitboxes = false) const;
    /// The member of type nearest the point: to its box with useHitboxes, else to its position.
    virtual Entity* nearestToPoint(const std::string& type, double x, double y, bool useHitboxes = false) const;
    /// The squared distance between two rectangles; 0 when they overlap.
    static double squareRects(double x1, double y1, double w1, double h1, double x2, double y2, double w2, double h2);
    /// The squared distance from a point to a rectangle; 0 inside or on its edge.
    static double squarePointRect(double px, double py, double rx, double ry, double rw, double rh);

    /// Number of members.
    virtual int get_count() const;
    /// Number of members of type.
    virtual int typeCount(const std::string& type) const;
    /// Number of members of the class with that qualified name.
    virtual int classCount(const std::string& name) const;
    /// Number of members of class T exactly.
    template <typename T> int classCount() const { return classCount(qualifiedClassName(typeid(T))); }
    /// Number of members on layer.
    virtual int layerCount(int layer) const;
    /// Number of layers in use.
    virtual int get_layers() const;
    /// Number of types that have members.
    virtual int get_uniqueTypes() const;
    /// The member added earliest; null when there are none.
    virtual Entity* get_first() const;
    /// The scene's own, live list of type (read-only); null when the type has no members.
    const EntityList* entitiesForType(const std::string& type) const;
    /// The first member in update order that is an instance of T; null when there is none.
    template <typename T> T* classFirst() const;
    /// The member of layer drawn first; null when the layer has none.
    virtual Entity* layerFirst(int layer) const;
    /// The member of layer drawn last; null when the layer has none.
    virtual Entity* layerLast(int layer) const;
    /// The member drawn last of all (the tail of the smallest layer); null when there are no layers.
    virtual Entity* get_farthest() const;
    /// The member drawn first of all (the head of the largest layer); null when there are no layers.
    virtual Entity* get_nearest() const;
    /// The smallest layer number in use; 0 when there are no layers.
    virtual int get_layerFarthest() const;
    /// The largest layer number in use; 0 when there are no layers.
    virtual int get_layerNearest() const;
    /// The member holding name; null when none does.
    virtual Entity* getInstance(const std::string& name) const;

    /// Appends the members of type, head to tail; returns into.
    virtual std::vector<Entity*>& getType(const std::string& type, std::vector<Entity*>& into) const;
    /// Appends the members that are instances of T, in update order; returns into.
    template <typename T> std::vector<T*>& getClass(std::vector<T*>& into) const;
    /// Appends the members of layer in drawing order; returns into.
    virtual std::vector<Entity*>& getLayer(int layer, std::vector<Entity*>& into) const;
    /// Appends every member in update order; returns into.
    virtual std::vector<Entity*>& getAll(std::vector<Entity*>& into) const;

protected:
    std::vector<std::shared_ptr<Entity>> _add;     ///< queued additions
    std::vector<std::shared_ptr<Entity>> _remove;  ///< queued removals
    std::vector<std::shared_ptr<Entity>> _recycle; ///< queued recycles
    EntityList _update{EntityListKind::Update};    ///< every member, in order of addition
    std::vector<int> _layerList;                   ///< layers with members, largest number first
    std::unordered_map<int, bool> _layerDisplay;   ///< display flag per layer
    std::unordered_map<int, EntityList> _layers;   ///< members of each layer, in drawing order
    std::unordered_map<std::string, int> _classCount;              ///< members per class name
    std::unordered_map<std::string, EntityList> _types;            ///< members per type, newest first
    std::unordered_map<std::string, std::shared_ptr<Entity>> _recycled; ///< head of each class's chain
    std::unordered_map<std::string, Entity*> _entityNames;         ///< members by name
    std::vector<Entity*> _renderSnapshot;                          ///< the members being drawn this pass

private:
    // The nearest search from e over the members of type that accept takes (all when accept is null).
    Entity* nearestFrom(const std::string& type, const Entity& e, bool useHitboxes,
                        bool (*accept)(const Entity&)) const;
    // Appends every collidable member of type that hits.
    template <typename Hit> void collideInto(const std::string& type, std::vector<Entity*>& into, Hit hit) const;
    // Puts a member at one end of its layer's list with place (EntityList::unshift or push).
    bool moveInLayer(Entity& e, void (EntityList::*place)(Entity&));

    void applyRemovals();
    void applyAdditions();
    void applyRecycles();
};

template <typename T, typename... Args> std::shared_ptr<T> Scene::create(bool addToScene, Args&&... args) {
    static_assert(std::is_base_of_v<Entity, T>, "create makes entities");
    std::shared_ptr<T> made;
    auto it = _recycled.find(qualifiedClassName(typeid(T)));
    if (it != _recycled.end() && it->second) {
        std::shared_ptr<Entity> e = it->second;
        it->second = std::move(e->_recycleNext);
        e->_inRecycledChain = false;
        made = std::dynamic_pointer_cast<T>(e);
    }
    if (!made) made = std::make_shared<T>(std::forward<Args>(args)...);
    if (addToScene) add(made);
    return made;
}

template <typename T> T* Scene::nearestToClass(const std::string& type, const Entity& e, bool useHitboxes) const {
    static_assert(std::is_base_of_v<Entity, T>, "nearestToClass looks for entities");
    Entity* found = nearestFrom(type, e, useHitboxes,
                                [](const Entity& n) { return dynamic_cast<const T*>(&n) != nullptr; });
    return dynamic_cast<T*>(found);
}

template <typename T> T* Scene::classFirst() const {
    static_assert(std::is_base_of_v<Entity, T>, "classFirst looks for entities");
    for (Entity& e : _update)
        if (T* found = dynamic_cast<T*>(&e)) return found;
    return nullptr;
}

template <typename T> std::vector<T*>& Scene::getClass(std::vector<T*>& into) const {
    static_assert(std::is_base_of_v<Entity, T>, "getClass collects entities");
    for (Entity& e : _update)
        if (T* found = dynamic_cast<T*>(&e)) into.push_back(found);
    return into;
}

} // namespace quarrow
