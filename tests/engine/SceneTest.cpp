// Scene membership: queues applied at fixed points, hooks that add and remove during the passes, the
// registries by layer, type, class and name, recycling, and the per-frame update.
#include "EngineTestSupport.h"

#include "engine/Scene.h"

using namespace quarrow;
using namespace enginetest;

namespace {

class SceneTest : public CleanEngineState {
protected:
    OpenScene scene;
    CallLog log;
    // The log entries, such as "a.added", pair the label with the hook that ran.
    std::shared_ptr<SpyEntity> spy(const std::string& label) { return std::make_shared<SpyEntity>(&log, label); }
};

// A second Entity class keeps its own recycled chain under its own name.
class Other : public Entity {};

} // namespace

TEST_F(SceneTest, QueuedChangesApplyOnlyAtUpdateLists) {
    auto a = spy("a");
    scene.add(a);
    EXPECT_EQ(a->get_scene(), nullptr);
    // add only queues: the entity has no scene yet and is not in the update list.
    EXPECT_TRUE(scene._update.empty());
    scene.updateLists();
    EXPECT_EQ(a->get_scene(), &scene);
    EXPECT_EQ(log, (CallLog{"a.added"}));
    scene.remove(a);
    EXPECT_EQ(a->get_scene(), &scene);
    scene.updateLists();
    EXPECT_EQ(a->get_scene(), nullptr);
    EXPECT_EQ(log, (CallLog{"a.added", "a.removed"}));
    EXPECT_TRUE(scene._update.empty());
    // When the last member of layer 0 leaves, the layer drops out of _layerList.
    EXPECT_TRUE(scene._layerList.empty());
}

TEST_F(SceneTest, QueueInterplay) {
    // Added and removed in the same frame while free: never joins, no hook runs.
    auto free = spy("f");
    scene.add(free);
    scene.remove(free);
    scene.updateLists();
    EXPECT_EQ(free->get_scene(), nullptr);
    EXPECT_TRUE(log.empty());

    // Added twice: joins once.
    auto twice = spy("t");
    scene.add(twice);
    scene.add(twice);
    scene.updateLists();
    // The second add of the same entity does not duplicate it.
    EXPECT_EQ(scene._update.length(), 1u);
    EXPECT_EQ(log, (CallLog{"t.added"}));

    // A member removed and added again in one frame leaves, rejoins, and ends at the tail of the update
    // and layer lists and at the head of its type list.
    auto other = spy("o");
    other->set_type("piece");
    twice->set_type("piece");
    scene.add(other);
    scene.updateLists();
    log.clear();
    scene.remove(twice);
    scene.add(twice);
    scene.updateLists();
    EXPECT_EQ(log, (CallLog{"t.removed", "t.added"}));
    EXPECT_EQ(OpenScene::members(scene._update), (std::vector<Entity*>{other.get(), twice.get()}));
    EXPECT_EQ(scene.layer(0), (std::vector<Entity*>{other.get(), twice.get()}));
    EXPECT_EQ(scene.type("piece"), (std::vector<Entity*>{twice.get(), other.get()}));

    // An entity of another scene is neither taken nor removed.
    OpenScene elsewhere;
    // elsewhere ignores adding another scene's member and removing an entity that is not its own.
    elsewhere.add(other);
    elsewhere.remove(twice);
    elsewhere.updateLists();
    EXPECT_EQ(other->get_scene(), &scene);
    EXPECT_EQ(twice->get_scene(), &scene);
    EXPECT_TRUE(elsewhere._update.empty());
}

TEST_F(SceneTest, UpdateListsWithoutAdditionsKeepsThemQueued) {
    auto member = spy("m");
    scene.add(member);
    scene.updateLists();
    auto late = spy("l");
    scene.add(late);
    scene.recycle(member);
    // With false, removals and recycling are applied, but queued additions wait for the next call.
    scene.updateLists(false);
    EXPECT_EQ(member->get_scene(), nullptr);
    EXPECT_EQ(scene._recycled["SpyEntity"], member);
    EXPECT_EQ(late->get_scene(), nullptr);
    EXPECT_EQ(scene._add.size(), 1u);
    scene.updateLists();
    EXPECT_EQ(late->get_scene(), &scene);
}

TEST_F(SceneTest, HooksMayQueueDuringThePassesAndAreHandledInTheSamePass) {
    auto a = spy("a");
    auto b = spy("b");
    auto c = spy("c");
    // b is queued from a's hook and still joins in the same pass, after c.
    a->onAdded = [&] { scene.add(b); };
    scene.add(a);
    scene.add(c);
    scene.updateLists();
    EXPECT_EQ(log, (CallLog{"a.added", "c.added", "b.added"}));

    log.clear();
    a->onRemoved = [&] { scene.remove(c); };
    // A removed hook may drop the last other owner of the entity: the pass keeps it alive.
    std::weak_ptr<SpyEntity> weakB = b;
    // The hook drops the test's last reference. The pass holds the entity until it finishes, and
    // afterwards nothing does, so the weak pointer expires.
    b->onRemoved = [&] { b.reset(); };
    scene.remove(a);
    scene.remove(b);
    scene.updateLists();
    EXPECT_EQ(log, (CallLog{"a.removed", "b.removed", "c.removed"}));
    EXPECT_TRUE(weakB.expired());
    EXPECT_TRUE(scene._update.empty());
}

TEST_F(SceneTest, RecycleAndCreate) {
    auto e = std::make_shared<SpyEntity>();
    e->x = 42;
    scene.add(e);
    scene.updateLists();
    scene.recycle(e);
    scene.updateLists();
    EXPECT_EQ(e->get_scene(), nullptr);

    // false hands out the entity without queuing it. By default create queues it in _add.
    std::shared_ptr<SpyEntity> first = scene.create<SpyEntity>(false);
    EXPECT_EQ(first, e) << "the recycled entity itself comes back";
    EXPECT_EQ(first->x, 42) << "with its old state";
    std::shared_ptr<SpyEntity> second = scene.create<SpyEntity>(false);
    EXPECT_NE(second, e) << "an empty chain constructs";

    std::shared_ptr<SpyEntity> added = scene.create<SpyEntity>();
    EXPECT_EQ(scene._add.back(), added);
}

TEST_F(SceneTest, AnEntityAlreadyChainedIsNotChainedAgain) {
    // The only entity of a chain has no link of its own; recycling it again would chain it to itself
    // and create would hand it out twice.
    auto e = std::make_shared<SpyEntity>();
    scene.recycle(e);
    scene.updateLists();
    scene.recycle(e);
    scene.updateLists();
    // The first create takes e. The chain is then empty, so the next create constructs a new
    // entity.
    EXPECT_EQ(scene.create<SpyEntity>(false), e);
    EXPECT_NE(scene.create<SpyEntity>(false), e);

    // The same holds for the end of a longer chain.
    auto older = std::make_shared<SpyEntity>();
    auto newer = std::make_shared<SpyEntity>();
    scene.recycle(older);
    scene.recycle(newer);
    scene.updateLists();
    scene.recycle(older);
    scene.updateLists();
    // The chain hands out newest first, and the second recycle of older did not put it in again.
    EXPECT_EQ(scene.create<SpyEntity>(false), newer);
    EXPECT_EQ(scene.create<SpyEntity>(false), older);
    auto fresh = scene.create<SpyEntity>(false);
    EXPECT_NE(fresh, older);
    EXPECT_NE(fresh, newer);
}

TEST_F(SceneTest, ClearRecycledUnlinksTheChain) {
    auto a = std::make_shared<SpyEntity>();
    auto b = std::make_shared<SpyEntity>();
    auto o = std::make_shared<Other>();
    scene.recycle(a);
    scene.recycle(b);
    scene.recycle(o);
    scene.updateLists();
    // Only the SpyEntity chain is dropped, and Other's chain stays.
    scene.clearRecycled<SpyEntity>();
    EXPECT_EQ(scene._recycled.count("SpyEntity"), 0u);
    EXPECT_EQ(scene._recycled.count("Other"), 1u);
    auto made = scene.create<SpyEntity>(false);
    EXPECT_NE(made, a);
    EXPECT_NE(made, b);
    // Cleared entities may be recycled again.
    scene.recycle(a);
    scene.updateLists();
    EXPECT_EQ(scene.create<SpyEntity>(false), a);
    scene.clearRecycledAll();
    EXPECT_TRUE(scene._recycled.empty());
}

TEST_F(SceneTest, ClassCountsLayersAndTypes) {
    std::vector<std::shared_ptr<Entity>> three = {spy("1"), spy("2"), spy("3")};
    three[0]->set_layer(10);
    three[1]->set_layer(-5);
    three[2]->set_layer(0);
    scene.addList(three);
    scene.updateLists();
    EXPECT_EQ(scene._classCount["SpyEntity"], 3);
    // Layers are kept in descending order: 10, 0, −5.
    EXPECT_EQ(scene._layerList, (std::vector<int>{10, 0, -5}));

    scene.showLayer(10, false);
    scene.remove(three[0]);
    scene.updateLists();
    EXPECT_EQ(scene._classCount["SpyEntity"], 2);
    EXPECT_EQ(scene._layerList, (std::vector<int>{0, -5}));
    EXPECT_EQ(scene._layers.count(10), 0u);
    EXPECT_FALSE(scene.layerVisible(10)) << "the display flag outlives the layer's members";

    scene.removeList({three[1], three[2]});
    scene.updateLists();
    EXPECT_EQ(scene._classCount.count("SpyEntity"), 1u);
    // The class entry stays in the map at zero rather than being erased.
    EXPECT_EQ(scene._classCount["SpyEntity"], 0);
    EXPECT_TRUE(scene._layerList.empty());
    EXPECT_TRUE(scene._layers.empty());
}

TEST_F(SceneTest, RemoveAllQueuesEveryMemberButLeavesQueuedAdditions) {
    auto a = spy("a");
    auto b = spy("b");
    scene.add(a);
    scene.add(b);
    scene.updateLists();
    auto late = spy("late");
    scene.add(late);
    scene.removeAll();
    scene.updateLists();
    EXPECT_EQ(a->get_scene(), nullptr);
    EXPECT_EQ(b->get_scene(), nullptr);
    // removeAll queues only current members, so the pending addition still joins.
    EXPECT_EQ(late->get_scene(), &scene);
}

TEST_F(SceneTest, NameEntriesAreDeletedOnlyForTheEntityThatHoldsThem) {
    auto first = spy("1");
    auto second = spy("2");
    first->set_name("boss");
    second->set_name("boss");
    scene.add(first);
    scene.add(second);
    scene.updateLists();
    EXPECT_EQ(scene.named("boss"), second.get()) << "the later member holds the name";

    // Removing the member that no longer holds the name leaves the holder reachable.
    scene.remove(first);
    scene.updateLists();
    EXPECT_EQ(scene.named("boss"), second.get());

    // Renaming takes over the name; renaming the old holder away does not delete the new holder's entry.
    scene.add(first);
    scene.updateLists();
    auto third = spy("3");
    scene.add(third);
    scene.updateLists();
    // Renaming a member updates the registry at once, without waiting for updateLists.
    third->set_name("boss");
    EXPECT_EQ(scene.named("boss"), third.get());
    second->set_name("minion");
    EXPECT_EQ(scene.named("boss"), third.get());
    EXPECT_EQ(scene.named("minion"), second.get());

    // The holder's removal deletes its entry.
    scene.remove(third);
    scene.updateLists();
    EXPECT_EQ(scene.named("boss"), nullptr);
}

TEST_F(SceneTest, UpdateRunsActiveEntitiesAndEveryActiveGraphic) {
    auto graphic = std::make_shared<SpyGraphic>();
    graphic->active = true;
    // The returned entity holds the graphic on layer 3 at x = 5. Its own active flag is false, yet
    // its active graphic still updates.
    std::shared_ptr<Entity> decoration = scene.addGraphic(graphic, 3, 5, 6);
    auto inactive = spy("i");
    inactive->active = false;
    auto inactiveGraphic = std::make_shared<SpyGraphic>();
    inactiveGraphic->active = true;
    inactive->set_graphic(inactiveGraphic);
    auto running = spy("r");
    auto idleGraphic = std::make_shared<SpyGraphic>();
    running->set_graphic(idleGraphic);
    scene.add(inactive);
    scene.add(running);
    scene.updateLists();

    // update runs active entities, and updates each active graphic whether or not its entity is
    // active.
    scene.update();
    EXPECT_FALSE(decoration->active);
    EXPECT_EQ(decoration->get_layer(), 3);
    EXPECT_EQ(decoration->x, 5);
    EXPECT_EQ(graphic->updates, 1) << "the graphic of an inactive entity still animates";
    EXPECT_EQ(inactive->updates, 0);
    EXPECT_EQ(inactiveGraphic->updates, 1);
    EXPECT_EQ(running->updates, 1);
    EXPECT_EQ(idleGraphic->updates, 0) << "an inactive graphic is not updated";
}

TEST_F(SceneTest, AddMaskMakesAnInvisibleInactiveTypedEntity) {
    auto mask = std::make_shared<Mask>();
    std::shared_ptr<Entity> e = scene.addMask(mask, "wall", 3, 4);
    EXPECT_FALSE(e->visible);
    EXPECT_FALSE(e->active);
    EXPECT_EQ(e->get_type(), "wall");
    EXPECT_EQ(e->get_mask(), mask);
    // addMask sets the entity as the mask's parent, and the entity is only queued until
    // updateLists.
    EXPECT_EQ(mask->get_parent(), e.get());
    scene.updateLists();
    EXPECT_EQ(scene.type("wall"), (std::vector<Entity*>{e.get()}));
}

TEST_F(SceneTest, RenderDrawsVisibleMembersFromTheLargestLayerDown) {
    CallLog drawn;
    struct Marker : Graphic {
        Marker(CallLog& log, std::string name) : log(log), name(std::move(name)) {}
        // Each draw records the marker's name, so the log shows the drawing order.
        void renderAtlas(int, const platform::Point&, const platform::Point&) override { log.push_back(name); }
        CallLog& log;
        std::string name;
    };
    auto add = [&](const std::string& name, int layer, bool visible) {
        auto e = std::make_shared<Entity>(0, 0, std::make_shared<Marker>(drawn, name));
        e->set_layer(layer);
        e->visible = visible;
        scene.add(e);
    };
    add("top", -5, true);
    add("bottom", 10, true);
    add("middle1", 0, true);
    add("hidden", 0, false);
    add("middle2", 0, true);
    add("layerHidden", 7, true);
    // Hiding layer 7 skips its member even though the member is visible.
    scene.showLayer(7, false);
    scene.updateLists();
    scene.render();
    // Layers are drawn from 10 down to −5, and within layer 0 in insertion order without the
    // invisible member.
    EXPECT_EQ(drawn, (CallLog{"bottom", "middle1", "middle2", "top"}));
}

TEST_F(SceneTest, DestroyingASceneReleasesItsMembers) {
    std::weak_ptr<Entity> weak;
    auto e = std::make_shared<SpyEntity>();
    {
        OpenScene temporary;
        temporary.add(e);
        temporary.updateLists();
        weak = e;
        EXPECT_EQ(e->get_scene(), &temporary);
    }
    // Destroying the scene clears each member's scene pointer and drops the scene's references, so
    // resetting e frees the entity.
    EXPECT_EQ(e->get_scene(), nullptr);
    e.reset();
    EXPECT_TRUE(weak.expired());
}
