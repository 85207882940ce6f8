// The entity lists of a scene (update order, each layer's drawing order, each collision type): ordered
// sequences linked through the entities themselves, so that appending, inserting at the head and removing
// from the middle copy nothing and allocate nothing. An entity sits in at most one list of each kind.
#pragma once

#include <cstddef>
#include <iterator>

namespace quarrow {

class Entity;
class EntityList;

/// The three kinds of list an entity can be in at the same time.
enum class EntityListKind { Update = 0, Render = 1, Type = 2 };

/// An entity's place in one list; part of the entity.
struct EntityLink {
    Entity* prev = nullptr;
    Entity* next = nullptr;
    EntityList* list = nullptr; ///< the list the entity is in, null for none
};

class EntityList {
public:
    /// An empty list of the given kind.
    explicit EntityList(EntityListKind kind) : _kind(kind) {}
    /// Unlinks every entity still in the list.
    ~EntityList();
    EntityList(const EntityList&) = delete;
    EntityList& operator=(const EntityList&) = delete;

    /// Appends e at the tail (taking it out of any list of this kind first).
    void push(Entity& e);
    /// Inserts e at the head (taking it out of any list of this kind first).
    void unshift(Entity& e);
    /// Removes e when it is in this list; false otherwise.
    bool remove(Entity& e);
    /// True when e is in this list.
    bool contains(const Entity& e) const;
    /// The head, null when empty.
    Entity* first() const { return _head; }
    /// The tail, null when empty.
    Entity* last() const { return _tail; }
    /// The entity after e in this list, null at the tail.
    Entity* next(const Entity& e) const;
    /// The entity before e in this list, null at the head.
    Entity* prev(const Entity& e) const;
    /// Number of entities.
    std::size_t length() const { return _length; }
    /// True when the list holds nothing.
    bool empty() const { return _length == 0; }
    /// Unlinks every entity.
    void clear();
    /// The kind of membership the list uses.
    EntityListKind kind() const { return _kind; }

    /// Walks from head to tail, yielding entity references.
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entity;
        using difference_type = std::ptrdiff_t;
        using pointer = Entity*;
        using reference = Entity&;
        iterator() = default;
        iterator(const EntityList* list, Entity* at) : _list(list), _at(at) {}
        Entity& operator*() const { return *_at; }
        Entity* operator->() const { return _at; }
        iterator& operator++() {
            _at = _list->next(*_at);
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const iterator& other) const { return _at == other._at; }

    private:
        const EntityList* _list = nullptr;
        Entity* _at = nullptr;
    };
    iterator begin() const { return iterator(this, _head); }
    iterator end() const { return iterator(this, nullptr); }

private:
    EntityLink& link(Entity& e) const;
    const EntityLink& link(const Entity& e) const;

    EntityListKind _kind;
    Entity* _head = nullptr;
    Entity* _tail = nullptr;
    std::size_t _length = 0;
};

} // namespace quarrow
