// Entities: defaults, position with the camera, hitbox, the setters that keep a scene's registries
// current, mask ownership, drawing through the graphic, and access by name.
#include "EngineTestSupport.h"

#include "engine/ClassName.h"
#include "engine/Entity.h"
#include "engine/Scene.h"
#include "engine/graphics/Graphiclist.h"

using namespace quarrow;
using namespace enginetest;

namespace {

// Each test gets a fresh OpenScene. member adds an entity and then runs updateLists, so the
// scene's type and layer lists already hold it when the test changes or reads them. It returns the
// same pointer, so a test can create and enrol an entity in one expression.
class EntityTest : public CleanEngineState {
protected:
    OpenScene scene;
    std::shared_ptr<Entity> member(std::shared_ptr<Entity> e) {
        scene.add(e);
        scene.updateLists();
        return e;
    }
};

// A subclass with nothing of its own. It shows that get_class of a class outside the engine gives
// the bare name "Piece", where Entity gives its qualified name.
class Piece : public Entity {};

} // namespace

TEST_F(EntityTest, DefaultsOfANewEntity) {
    auto e = std::make_shared<Entity>();
    EXPECT_TRUE(e->visible);
    EXPECT_TRUE(e->collidable);
    EXPECT_TRUE(e->active);
    EXPECT_FALSE(e->autoClear);
    EXPECT_EQ(e->x, 0);
    EXPECT_EQ(e->y, 0);
    EXPECT_EQ(e->width, 0);
    EXPECT_EQ(e->height, 0);
    EXPECT_EQ(e->get_type(), "");
    EXPECT_EQ(e->get_name(), "");
    EXPECT_EQ(e->get_layer(), 0);
    EXPECT_EQ(e->get_mask(), nullptr);
    EXPECT_EQ(e->get_graphic(), nullptr);
    // The built-in HITBOX is parented to its own entity from construction, even though no mask has
    // been set yet.
    EXPECT_EQ(e->HITBOX->get_parent(), e.get());
    EXPECT_EQ(e->get_class(), "com.quarrow.Entity");
    EXPECT_EQ(e->toString(), "com.quarrow.Entity");
    EXPECT_EQ(std::make_shared<Piece>()->get_class(), "Piece");
    EXPECT_EQ(qualifiedClassName(typeid(Mask)), "com.quarrow.Mask");
    EXPECT_EQ(Entity(3, 4).x, 3);
}

TEST_F(EntityTest, TheEmptyEntityStandsForNoParent) {
    // _EMPTY hands out one shared placeholder: a second call returns the same pointer, and the
    // placeholder's own HITBOX reports no parent at all.
    Entity* empty = Entity::_EMPTY();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(Entity::_EMPTY(), empty);
    EXPECT_EQ(empty->HITBOX->get_parent(), nullptr) << "a mask parented to the placeholder has no parent";
    Mask loose;
    EXPECT_EQ(loose.get_parent(), nullptr);
}

TEST_F(EntityTest, FollowCameraAddsTheCameraOnRead) {
    auto e = std::make_shared<Entity>(10, 20);
    e->originX = 4;
    e->followCamera = true;
    QRW::setCamera(100, 50);
    // With the camera at (100, 50) the getters add it: 10 + 100 = 110 and 20 + 50 = 70. get_left
    // subtracts the origin from the shifted x, 110 − 4 = 106.
    EXPECT_EQ(e->get_x(), 110);
    EXPECT_EQ(e->get_y(), 70);
    EXPECT_EQ(e->get_left(), 106);
    // set_x stores its argument as given rather than taking the camera off again, so the field
    // reads 10, not 10 − 100 = −90.
    e->set_x(10);
    EXPECT_EQ(e->x, 10);
    EXPECT_EQ(e->getProperty("x"), 110.0) << "by name through the getter";
    EXPECT_EQ(e->getField("x"), 10.0) << "a position reads the stored field";
}

TEST_F(EntityTest, EdgesAndCentre) {
    auto e = std::make_shared<Entity>(50, 60);
    // setHitbox takes width, height, originX and originY. Left is 50 − 3 = 47, right 47 + 10 = 57,
    // top 60 − 4 = 56 and bottom 56 + 20 = 76. The centre is left or top plus half the size: 47 +
    // 5 = 52 and 56 + 10 = 66.
    e->setHitbox(10, 20, 3, 4);
    EXPECT_EQ(e->get_left(), 47);
    EXPECT_EQ(e->get_right(), 57);
    EXPECT_EQ(e->get_top(), 56);
    EXPECT_EQ(e->get_bottom(), 76);
    EXPECT_EQ(e->get_centerX(), 52);
    EXPECT_EQ(e->get_centerY(), 66);
    EXPECT_EQ(e->get_halfWidth(), 5);
    EXPECT_EQ(e->get_halfHeight(), 10);
    e->setHitbox(5, 7);
    // With a 5 by 7 box, centerOrigin gives integer halves: 5 / 2 = 2 and 7 / 2 = 3.
    e->centerOrigin();
    EXPECT_EQ(e->originX, 2);
    EXPECT_EQ(e->originY, 3);
}

TEST_F(EntityTest, SetHitboxToTakesTheBoxOfOtherObjects) {
    Entity e;
    // Each value truncates toward zero: 10.9 gives width 10 and 4.2 gives height 4. The origin is
    // minus the position: −(−2.5) = 2.5 becomes 2, and −3.7 becomes −3.
    e.setHitboxTo(platform::Rectangle(-2.5, 3.7, 10.9, 4.2));
    EXPECT_EQ(e.width, 10);
    EXPECT_EQ(e.height, 4);
    EXPECT_EQ(e.originX, 2);
    EXPECT_EQ(e.originY, -3);

    // The third and fourth values are the position. Without both origins, the origin falls back to
    // minus that position, −1 and −1.
    e.setHitboxTo(HitboxRecord{8, 6, 1, 1, 2.0, 3.0});
    EXPECT_EQ(e.originX, 2) << "a record with both origins gives its origin";
    EXPECT_EQ(e.originY, 3);
    e.setHitboxTo(HitboxRecord{8, 6, 1, 1, 2.0, std::nullopt});
    EXPECT_EQ(e.originX, -1) << "otherwise minus its position";
    EXPECT_EQ(e.originY, -1);

    Entity other(5, 6);
    other.setHitbox(30, 40);
    // Taken from another entity, the box is copied and the origin becomes minus that entity's
    // position (5, 6).
    e.setHitboxTo(other);
    EXPECT_EQ(e.width, 30);
    EXPECT_EQ(e.height, 40);
    EXPECT_EQ(e.originX, -5);
    EXPECT_EQ(e.originY, -6);
}

TEST_F(EntityTest, TypeSetterInAndOutOfAScene) {
    auto e = std::make_shared<Entity>();
    e->set_type("piece");
    EXPECT_EQ(e->get_type(), "piece");
    member(e);
    EXPECT_EQ(scene.type("piece"), (std::vector<Entity*>{e.get()}));

    auto other = member(std::make_shared<Entity>());
    other->set_type("piece");
    // A newly typed member goes to the front of its type's list, so other, typed second, comes
    // before e.
    EXPECT_EQ(scene.type("piece"), (std::vector<Entity*>{other.get(), e.get()}));
    e->set_type("piece");
    EXPECT_EQ(scene.type("piece"), (std::vector<Entity*>{other.get(), e.get()})) << "the same type changes nothing";

    e->set_type("");
    EXPECT_EQ(scene.type("piece"), (std::vector<Entity*>{other.get()}));
    other->set_type("cell");
    // When the last entity leaves a type, the key itself is erased from _types rather than left
    // with an empty list.
    EXPECT_EQ(scene._types.count("piece"), 0u) << "an emptied type list is forgotten";
    EXPECT_EQ(scene.type("cell"), (std::vector<Entity*>{other.get()}));
}

TEST_F(EntityTest, LayerSetterMovesToTheTailOfTheNewLayer) {
    auto a = member(std::make_shared<Entity>());
    auto b = member(std::make_shared<Entity>());
    b->set_layer(2);
    a->set_layer(2);
    // A layer change moves the entity to the tail of its new layer, so b, moved first, stays ahead
    // of a. Setting the layer an entity already has leaves that order alone.
    EXPECT_EQ(scene.layer(2), (std::vector<Entity*>{b.get(), a.get()}));
    // Layer 0 is gone from _layerList once both entities have left it. A layer new to the scene,
    // like −1 below, is appended at the end.
    EXPECT_EQ(scene._layerList, (std::vector<int>{2}));
    b->set_layer(2);
    EXPECT_EQ(scene.layer(2), (std::vector<Entity*>{b.get(), a.get()}));
    b->setProperty("layer", -1.9);
    EXPECT_EQ(b->get_layer(), -1) << "by name the layer truncates toward zero";
    EXPECT_EQ(scene._layerList, (std::vector<int>{2, -1}));
}

TEST_F(EntityTest, MaskOwnership) {
    auto a = std::make_shared<Entity>();
    auto b = std::make_shared<Entity>();
    auto m = std::make_shared<Mask>();
    // set_mask makes the entity the mask's parent, and setting nullptr takes that parentage away
    // again.
    a->set_mask(m);
    EXPECT_EQ(m->get_parent(), a.get());
    a->set_mask(nullptr);
    EXPECT_EQ(m->get_parent(), nullptr);

    // Giving the mask to a second entity takes it from the first.
    a->set_mask(m);
    b->set_mask(m);
    EXPECT_EQ(m->get_parent(), b.get());
    EXPECT_EQ(a->get_mask(), nullptr);
    EXPECT_EQ(b->get_mask(), m);

    // A mask given at construction belongs to the new entity.
    auto c = std::make_shared<Entity>(0, 0, nullptr, m);
    EXPECT_EQ(m->get_parent(), c.get());
    EXPECT_EQ(b->get_mask(), nullptr);
}

TEST_F(EntityTest, SettingTheSameMaskTwiceCallsNothing) {
    // Counts update calls, so the test can see set_mask call update once for a new mask and do
    // nothing when the same mask is set again.
    struct CountingMask : Mask {
        void update() override { ++updates; }
        int updates = 0;
    };
    auto e = std::make_shared<Entity>();
    auto m = std::make_shared<CountingMask>();
    e->set_mask(m);
    EXPECT_EQ(m->updates, 1);
    e->set_mask(m);
    EXPECT_EQ(m->updates, 1);
}

TEST_F(EntityTest, RenderPicksPointCameraAndPath) {
    auto graphic = std::make_shared<SpyGraphic>();
    auto e = std::make_shared<Entity>(30, 40, graphic);
    e->set_layer(4);
    scene.camera->x = 7;
    scene.camera->y = 8;
    member(e);

    // (−1, −1) marks QRW::point so that any write to it by render would show.
    QRW::point = platform::Point(-1, -1);
    graphic->set_visible(false);
    e->render();
    EXPECT_EQ(graphic->atlasRenders, 0);
    EXPECT_EQ(QRW::point, platform::Point(-1, -1)) << "an invisible graphic leaves the scratch points alone";

    graphic->set_visible(true);
    // A graphic with blit off is drawn by the hardware path, with the entity's layer, the entity's
    // position and a copy of the scene camera.
    e->render();
    EXPECT_EQ(graphic->atlasRenders, 1) << "hardware path";
    EXPECT_EQ(graphic->lastLayer, 4);
    EXPECT_EQ(graphic->lastPoint, platform::Point(30, 40));
    EXPECT_EQ(graphic->lastCamera, platform::Point(7, 8)) << "the scene's camera, copied";

    graphic->relative = false;
    // A graphic that is not relative is drawn at (0, 0) rather than at the entity's position.
    e->render();
    EXPECT_EQ(graphic->lastPoint, platform::Point(0, 0));

    graphic->blit = true;
    e->render();
    EXPECT_EQ(graphic->renders, 0) << "a software graphic with no target draws nothing";
    auto buffer = std::make_shared<platform::BitmapData>(4, 4);
    QRW::buffer = buffer;
    // With blit on, render draws into renderTarget if it is set, otherwise into QRW::buffer, and
    // skips the draw when both are empty. The two draws here bring renders to 2.
    e->render();
    EXPECT_EQ(graphic->lastTarget, buffer.get());
    auto target = std::make_shared<platform::BitmapData>(2, 2);
    e->renderTarget = target;
    e->render();
    EXPECT_EQ(graphic->lastTarget, target.get());
    EXPECT_EQ(graphic->renders, 2);
}

TEST_F(EntityTest, OutsideASceneTheGlobalCameraIsUsedAndNothingIsOnCamera) {
    auto graphic = std::make_shared<SpyGraphic>();
    auto e = std::make_shared<Entity>(0, 0, graphic);
    // Origin 5000 puts the box from −5000 to 5000 on both axes, covering the 100 by 100 view at
    // camera (3, 4). So only being outside a scene keeps get_onCamera false.
    e->setHitbox(10000, 10000, 5000, 5000);
    QRW::width = 100;
    QRW::height = 100;
    QRW::setCamera(3, 4);
    e->render();
    EXPECT_EQ(graphic->lastCamera, platform::Point(3, 4));
    EXPECT_FALSE(e->get_onCamera());
    member(e);
    EXPECT_TRUE(e->get_onCamera());
    // At x = 20000 the left edge is 15000, beyond 3 + 100, so the box is off camera.
    e->x = 20000;
    EXPECT_FALSE(e->get_onCamera());
}

TEST_F(EntityTest, CenterGraphicInRect) {
    auto graphic = std::make_shared<SpyGraphic>();
    auto e = std::make_shared<Entity>(0, 0, graphic);
    e->setHitbox(5, 8);
    // With origin 0, the graphic is offset by half the box in floating point, 5 / 2 = 2.5 and 8 /
    // 2 = 4, unlike centerOrigin's integer halves.
    e->centerGraphicInRect();
    EXPECT_EQ(graphic->get_x(), 2.5);
    EXPECT_EQ(graphic->get_y(), 4);
}

TEST_F(EntityTest, AccessByName) {
    auto e = std::make_shared<Entity>();
    // Integer fields truncate toward zero when set by name, 12.9 to 12 and −3.7 to −3, while y is
    // a floating field and keeps 2.5.
    EXPECT_TRUE(e->setProperty("width", 12.9));
    EXPECT_EQ(e->width, 12);
    EXPECT_TRUE(e->setProperty("originX", -3.7));
    EXPECT_EQ(e->originX, -3);
    EXPECT_TRUE(e->setProperty("y", 2.5));
    EXPECT_EQ(e->y, 2.5);
    // right is derived: left is 0 − (−3) = 3, and adding width 12 gives 15.
    EXPECT_EQ(e->getProperty("right"), 15.0);
    EXPECT_FALSE(e->setProperty("right", 1)) << "derived values are read-only";
    EXPECT_FALSE(e->getProperty("nothing").has_value());
    EXPECT_FALSE(e->setProperty("nothing", 1));

    Graphic g;
    EXPECT_TRUE(g.setProperty("x", 3));
    EXPECT_EQ(g.get_x(), 3);
    // A base Graphic reports a scroll factor of 1 by default.
    EXPECT_EQ(g.getProperty("scrollY"), 1.0);
}

TEST_F(EntityTest, GraphicBaseDefaults) {
    Graphic g;
    EXPECT_FALSE(g.active);
    EXPECT_TRUE(g.get_visible());
    EXPECT_TRUE(g.relative);
    EXPECT_FALSE(g.blit);
    // Calling pause and then resume ends with active true, starting from a default of false.
    g.pause();
    g.resume();
    EXPECT_TRUE(g.active);
}

TEST_F(EntityTest, AddGraphicBuildsAGraphicList) {
    auto e = std::make_shared<Entity>();
    auto first = std::make_shared<SpyGraphic>();
    auto second = std::make_shared<SpyGraphic>();
    auto third = std::make_shared<SpyGraphic>();
    EXPECT_EQ(e->addGraphic(first), first);
    // The first graphic is set as it is, and addGraphic returns its argument.
    EXPECT_EQ(e->get_graphic(), first) << "no graphic yet: set directly";
    e->addGraphic(second);
    // A second graphic wraps both in a Graphiclist, the old one first; later graphics go onto that
    // same list.
    auto list = std::dynamic_pointer_cast<Graphiclist>(e->get_graphic());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->get_children(), (std::vector<std::shared_ptr<Graphic>>{first, second}));
    e->addGraphic(third);
    EXPECT_EQ(e->get_graphic(), list) << "a third is appended to the list";
    EXPECT_EQ(list->get_count(), 3);

    // A graphic of the other drawing path is rejected and the entity keeps its graphic.
    auto plain = std::make_shared<Entity>(0, 0, first);
    auto software = std::make_shared<SpyGraphic>();
    software->blit = true;
    // first has blit off and this SpyGraphic has it on, so mixing drawing paths throws
    // invalid_argument, and the entity's graphic stays as it was.
    EXPECT_THROW(plain->addGraphic(software), std::invalid_argument);
    EXPECT_EQ(plain->get_graphic(), first);
}
