/*
 * Keeps each list's order in the link slot that every entity holds for the list's kind, so
 * membership costs no allocation. Push and unshift first take the entity out of whatever list of
 * that kind holds it, which keeps it in one list per kind. Remove resets the slot, and destruction
 * clears the list so that no entity keeps a link into it.
 */
#include "engine/EntityList.h"

#include "engine/Entity.h"

namespace quarrow {

EntityList::~EntityList() { clear(); }

EntityLink& EntityList::link(Entity& e) const { return e._links[static_cast<int>(_kind)]; }

const EntityLink& EntityList::link(const Entity& e) const { return e._links[static_cast<int>(_kind)]; }

void EntityList::push(Entity& e) {
    EntityLink& l = link(e);
    // Pushing an entity already in this list moves it to the tail and leaves the length unchanged.
    if (l.list) l.list->remove(e);
    l.list = this;
    l.prev = _tail;
    l.next = nullptr;
    if (_tail) link(*_tail).next = &e;
    else _head = &e;
    _tail = &e;
    ++_length;
}

void EntityList::unshift(Entity& e) {
    EntityLink& l = link(e);
    if (l.list) l.list->remove(e);
    l.list = this;
    l.prev = nullptr;
    l.next = _head;
    if (_head) link(*_head).prev = &e;
    else _tail = &e;
    _head = &e;
    ++_length;
}

bool EntityList::remove(Entity& e) {
    EntityLink& l = link(e);
    if (l.list != this) return false;
    if (l.prev) link(*l.prev).next = l.next;
    else _head = l.next;
    if (l.next) link(*l.next).prev = l.prev;
    else _tail = l.prev;
    // A cleared slot makes contains false and lets a later push skip the removal.
    l = EntityLink();
    --_length;
    return true;
}

bool EntityList::contains(const Entity& e) const { return link(e).list == this; }

Entity* EntityList::next(const Entity& e) const {
    const EntityLink& l = link(e);
    return l.list == this ? l.next : nullptr;
}

Entity* EntityList::prev(const Entity& e) const {
    const EntityLink& l = link(e);
    return l.list == this ? l.prev : nullptr;
}

void EntityList::clear() {
    while (_head) remove(*_head);
}

} // namespace quarrow
