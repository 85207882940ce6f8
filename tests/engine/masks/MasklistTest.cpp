// Mask lists: the members' bounding box and how it reaches the parent, membership by index and by
// identity (order kept, removed members detached, empty lists safe), and lists that would contain
// themselves.
#include "engine/EngineTestSupport.h"
#include "engine/masks/MaskTestSupport.h"

#include "engine/Entity.h"
#include "engine/masks/Masks.h"

#include <stdexcept>

using namespace quarrow;
using namespace quarrow::masks;
using namespace enginetest;
using namespace masktest;

namespace {

class MasklistTest : public CleanEngineState {
protected:
    using Members = std::vector<std::shared_ptr<Hitbox>>;

    // Builds a hitbox of width w and height h whose offset in its parent's frame is (x, y). For
    // example, box(10, 10, 20, 5) covers x 20 to 30 and y 5 to 15.
    static std::shared_ptr<Hitbox> box(int w, int h, int x, int y) {
        return std::make_shared<Hitbox>(w, h, x, y);
    }

    // Collects the members' raw pointers in index order through getMask, so a whole vector
    // comparison checks both the order and the identity of what remains.
    static std::vector<Hitbox*> members(const Masklist& list) {
        std::vector<Hitbox*> out;
        for (int i = 0; i < list.get_count(); ++i)
            out.push_back(list.getMask(i).get());
        return out;
    }
};

// A list whose box can be read.
class OpenList : public Masklist {
public:
    using Masklist::Masklist;
    // These read the protected box fields directly, so tests can check the list's own box apart
    // from what it writes into the parent.
    int boxX() const { return _x; }
    int boxY() const { return _y; }
    int boxWidth() const { return _width; }
    int boxHeight() const { return _height; }
};

} // namespace

// The members span x 0 to 30 and y 0 to 15, so the list's box is (0, 0), 30 × 15. The entity's
// origin is the negated box offset, here (0, 0).
TEST_F(MasklistTest, TheBoxEnclosesTheMembersAndReachesTheParent) {
    Entity e(50, 50);
    auto list = std::make_shared<OpenList>(Members{box(10, 10, 0, 0), box(10, 10, 20, 5)});
    e.set_mask(list);
    EXPECT_EQ(list->boxX(), 0);
    EXPECT_EQ(list->boxY(), 0);
    EXPECT_EQ(list->boxWidth(), 30);
    EXPECT_EQ(list->boxHeight(), 15);
    EXPECT_TRUE(hasBox(e, 0, 0, 30, 15));
}

TEST_F(MasklistTest, ANewListKeepsTheDefaultBoxUntilItsFirstMember) {
    OpenList list;
    EXPECT_EQ(list.get_count(), 0);
    // A list with no members keeps a 1 × 1 box. The first add replaces it outright, so the box
    // becomes (-2, -3), 4 × 6, rather than a union with the default.
    EXPECT_EQ(list.boxWidth(), 1);
    EXPECT_EQ(list.boxHeight(), 1);
    list.add(box(4, 6, -2, -3));
    EXPECT_EQ(list.boxX(), -2);
    EXPECT_EQ(list.boxWidth(), 4);
    EXPECT_EQ(list.boxHeight(), 6);
}

TEST_F(MasklistTest, EmptyListsCollideWithNothing) {
    Entity e;
    auto empty = std::make_shared<Masklist>();
    e.set_mask(empty);
    Entity other;
    auto full = std::make_shared<Masklist>(Members{box(10, 10, -5, -5)});
    other.set_mask(full);
    Hitbox loose(100, 100, -50, -50);
    // Collisions are asked through both collide and collideMasklist, from both sides, so an empty
    // list must answer false on every path.
    EXPECT_FALSE(empty->collide(loose));
    EXPECT_FALSE(empty->collideMasklist(*full));
    EXPECT_FALSE(full->collideMasklist(*empty));
    EXPECT_FALSE(empty->collide(*full));
    EXPECT_FALSE(full->collide(*empty));
    // A list that lost its last member has an empty box, so the parent's box test fails too.
    auto list = std::make_shared<Masklist>(Members{box(10, 10, 0, 0)});
    Entity owner;
    owner.set_mask(list);
    list->removeAll();
    // Unlike a new list, which keeps 1 × 1, a list emptied by removal writes 0 × 0.
    EXPECT_EQ(owner.width, 0);
    EXPECT_EQ(owner.height, 0);
}

TEST_F(MasklistTest, RemovingTheFarthestMemberShrinksTheBox) {
    Entity e;
    auto right = box(10, 10, 40, 0);
    auto list = std::make_shared<OpenList>(Members{box(10, 10, 0, 0), right});
    e.set_mask(list);
    // The members span 0 to 10 and 40 to 50, so the width is 50.
    EXPECT_EQ(e.width, 50);
    auto stranger = box(1, 1, 0, 0);
    // Removing a mask that isn't a member still returns it and leaves the count and the parent's
    // box unchanged.
    EXPECT_EQ(list->remove(stranger), stranger);
    EXPECT_EQ(list->get_count(), 2);
    EXPECT_EQ(e.width, 50);
    EXPECT_EQ(list->remove(right), right);
    EXPECT_EQ(list->get_count(), 1);
    EXPECT_EQ(list->boxWidth(), 10);
    // With only the box at 0 left, the span shrinks to 0 to 10 in both the list and the entity.
    EXPECT_EQ(e.width, 10);
}

TEST_F(MasklistTest, AMemberThatChangesMovesTheListsBoxAndTheParentAtOnce) {
    Entity e;
    auto a = box(10, 10, 0, 0);
    auto list = std::make_shared<OpenList>(Members{a, box(10, 10, 20, 0)});
    e.set_mask(list);
    // Moving a member recomputes the list's box at once. The span becomes -5 to 30, width 35, and
    // the entity's origin becomes 5, the negated offset.
    a->set_x(-5);
    EXPECT_EQ(list->boxX(), -5);
    EXPECT_EQ(list->boxWidth(), 35);
    EXPECT_EQ(e.originX, 5);
    EXPECT_EQ(e.width, 35);
}

TEST_F(MasklistTest, ANestedListPassesChangesUpward) {
    Entity e;
    auto deep = box(10, 10, 0, 0);
    auto inner = std::make_shared<Masklist>(Members{deep});
    auto outer = std::make_shared<OpenList>(Members{box(5, 5, 0, 0), inner});
    e.set_mask(outer);
    // A member two lists down still reports the entity as its parent.
    EXPECT_EQ(deep->get_parent(), &e);
    // The deep box now covers y 30 to 40, so the outer list spans 0 to 40.
    deep->set_y(30);
    EXPECT_EQ(outer->boxHeight(), 40);
    EXPECT_EQ(e.height, 40);
}

// Indices wrap by the remainder: 4 % 3 = 1 removes b, and 5 % 3 = 2 removes c. -1 leaves the
// remainder -1, so nothing is removed, while -3 leaves 0, so a goes.
TEST_F(MasklistTest, RemovalByIndexWrapsKeepsTheOrderAndIgnoresNegativeRemainders) {
    struct Case {
        int index;
        std::vector<int> left; // positions in [a, b, c] of the members that stay, in order
    } cases[] = {
        {0, {1, 2}}, {1, {0, 2}}, {2, {0, 1}}, {4, {0, 2}}, {5, {0, 1}}, {-1, {0, 1, 2}}, {-3, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Entity e;
        Members abc{box(1, 1, 0, 0), box(1, 1, 10, 0), box(1, 1, 20, 0)};
        auto list = std::make_shared<Masklist>(abc);
        e.set_mask(list);
        list->removeAt(c.index);
        std::vector<Hitbox*> expected;
        for (int i : c.left)
            expected.push_back(abc[i].get());
        EXPECT_EQ(members(*list), expected);
        // Every member is checked: those that stay keep the list and the entity, and the removed
        // one has both pointers cleared.
        for (const auto& m : abc) {
            bool stays = std::find(expected.begin(), expected.end(), m.get()) != expected.end();
            EXPECT_EQ(m->list, stays ? list.get() : nullptr);
            EXPECT_EQ(m->get_parent(), stays ? &e : nullptr);
        }
    }
}

TEST_F(MasklistTest, LookupByIndexWrapsAndGivesNullForNegativeRemaindersAndEmptyLists) {
    Members abc{box(1, 1, 0, 0), box(1, 1, 0, 0), box(1, 1, 0, 0)};
    Masklist list(abc);
    // With no argument, getMask gives the member at index 0.
    EXPECT_EQ(list.getMask(), abc[0]);
    EXPECT_EQ(list.getMask(2), abc[2]);
    EXPECT_EQ(list.getMask(5), abc[2]);
    EXPECT_EQ(list.getMask(-1), nullptr);
    EXPECT_EQ(list.getMask(-3), abc[0]) << "-3 leaves no remainder";
    Masklist empty;
    EXPECT_EQ(empty.getMask(0), nullptr);
    EXPECT_EQ(empty.getMask(7), nullptr);
    // Removing by index from an empty list is a no-op rather than an error.
    empty.removeAt(0);
    empty.removeAt(3);
    EXPECT_EQ(empty.get_count(), 0);
}

TEST_F(MasklistTest, EveryRemovalDetachesTheMemberFromTheListAndTheParent) {
    enum class How { Remove, RemoveAt, RemoveAll };
    for (How how : {How::Remove, How::RemoveAt, How::RemoveAll}) {
        // The trace shows 0, 1 or 2 for Remove, RemoveAt and RemoveAll.
        SCOPED_TRACE(static_cast<int>(how));
        Entity e;
        auto gone = box(10, 10, 0, 0);
        auto list = std::make_shared<Masklist>(Members{gone, box(5, 5, 0, 0)});
        e.set_mask(list);
        if (how == How::Remove) list->remove(gone);
        if (how == How::RemoveAt) list->removeAt(0);
        if (how == How::RemoveAll) list->removeAll();
        EXPECT_EQ(gone->list, nullptr);
        EXPECT_EQ(gone->get_parent(), nullptr);
        // The width is captured after removal, so only a write made through the detached member
        // could change it.
        int width = e.width;
        gone->set_width(300);
        EXPECT_EQ(e.width, width) << "a removed member no longer writes the parent";
    }
}

TEST_F(MasklistTest, AddingAMemberOfAnotherListMovesItAcross) {
    auto member = box(10, 10, 0, 0);
    Masklist first(Members{member});
    Masklist second;
    // Adding a member that belongs to another list takes it out of that list.
    second.add(member);
    EXPECT_EQ(first.get_count(), 0);
    EXPECT_EQ(second.get_count(), 1);
    EXPECT_EQ(member->list, &second);
    second.add(member);
    EXPECT_EQ(second.get_count(), 1) << "adding a member again does not hold it twice";
}

TEST_F(MasklistTest, AListCannotContainItselfNorAListThatHoldsIt) {
    auto outer = std::make_shared<Masklist>();
    auto inner = std::make_shared<Masklist>();
    outer->add(inner);
    // Adding the list itself, a list that holds it, or null is refused with invalid_argument.
    EXPECT_THROW(outer->add(outer), std::invalid_argument);
    EXPECT_THROW(inner->add(outer), std::invalid_argument);
    EXPECT_THROW(inner->add(inner), std::invalid_argument);
    EXPECT_THROW(outer->add(nullptr), std::invalid_argument);
    // Refused adds leave both lists as they were, and outer stays unowned.
    EXPECT_EQ(outer->get_count(), 1);
    EXPECT_EQ(inner->get_count(), 0);
    EXPECT_EQ(outer->list, nullptr);
}

TEST_F(MasklistTest, MembersOutlivingTheirListAreDetached) {
    Entity e;
    auto member = box(10, 10, 0, 0);
    {
        auto list = std::make_shared<Masklist>(Members{member});
        e.set_mask(list);
        // Clearing the entity's mask leaves the local pointer holding the list, which it drops
        // when the block closes.
        e.set_mask(nullptr);
    }
    EXPECT_EQ(member->list, nullptr);
    EXPECT_EQ(member->get_parent(), nullptr);
    member->set_x(3); // must not reach the list that is gone
}

TEST_F(MasklistTest, ListsAgainstListsAskEveryPairOfMembers) {
    Entity a;
    // Entity a is at (0, 0), and b at (0, 10) puts its members at x 10 to 15, y 10 to 15 and x 22
    // to 27, y 2 to 7. Only the second pair overlaps: x 20 to 25 against 22 to 27, and y 0 to 5
    // against 2 to 7.
    auto left = std::make_shared<Masklist>(Members{box(5, 5, 0, 0), box(5, 5, 20, 0)});
    a.set_mask(left);
    Entity b(0, 10);
    auto right = std::make_shared<Masklist>(Members{box(5, 5, 10, 0), box(5, 5, 22, -8)});
    b.set_mask(right);
    EXPECT_TRUE(left->collideMasklist(*right));
    EXPECT_TRUE(left->collide(*right));
    EXPECT_TRUE(right->collide(*left));
    // The member now covers y 5 to 10 against 0 to 5. The pair shares an edge but no area, which
    // doesn't count as a collision.
    right->getMask(1)->set_y(-5);
    EXPECT_FALSE(left->collide(*right)) << "the second pair now only touches";
    EXPECT_FALSE(right->collide(*left));
}
