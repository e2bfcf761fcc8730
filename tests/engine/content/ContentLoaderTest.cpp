/*
 * Builds scenes from JSON held in memory and checks both the finished objects and the error texts.
 * BuildScene creates the objects and fills their component fields through Reflect, and gathers
 * complaints in a ReadContext instead of stopping at them. ActivateRoots then wakes the tree, so
 * components must find their references ready in Awake. The last test stays at the parsing step,
 * where text that nests too deep is turned away before a scene is built.
 */
#include <gtest/gtest.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Engine.h"

using namespace sk;

namespace {
// A plain struct, not a component: it shows that a list of reflected structs is read member by
// member, with object paths resolved inside it too.
struct Slot {
    int32_t Id = 0;
    Ref<GameObject> Target;
    static void Reflect(FieldList<Slot>& f) { f("Id", &Slot::Id)("Target", &Slot::Target); }
};
// Has one field for each kind of value the tests read: numbers, a list of object references, a
// list of structs and a component reference. awakeSawGoods is left out of Reflect, so only Awake
// sets it.
struct Holder : Component {
    int64_t Price = 0;
    float Speed = 1;
    std::vector<Ref<GameObject>> Goods;
    std::vector<Slot> Slots;
    Ref<Holder> Other;
    bool awakeSawGoods = false;
    // Tests for an empty list before looking at element 0. The flag turns true only if the first
    // reference already points to a live object when Awake runs.
    void Awake() override { awakeSawGoods = !Goods.empty() && Goods[0]; }
    static void Reflect(FieldList<Holder>& f) {
        f("Price", &Holder::Price)("Speed", &Holder::Speed)("Goods", &Holder::Goods)("Slots", &Holder::Slots)(
            "Other", &Holder::Other);
    }
};

struct Fixture : ::testing::Test {
    Engine engine;
    ContentResolver resolver{"/nonexistent"};
    ContentLoader loader{resolver};
    // The name given here is the one the documents write under "type"; without it every Holder
    // entry would be an unknown component.
    void SetUp() override { ComponentRegistry::Instance().Register<Holder>("Holder"); }
};
}  // namespace

TEST_F(Fixture, BuildsTreeResolvesPathsBeforeAwake) {
    auto doc = nlohmann::json::parse(R"({"objects": [
      {"name": "Store", "children": [
        {"name": "Shelf", "position": [1, 0, 2], "components": [
          {"type": "Holder", "Price": 500, "Speed": 0.5, "Goods": ["Store/Shelf/G1", "Store/Shelf/G2"],
           "Slots": [{"Id": 7, "Target": "Store/Other"}], "Other": "Store/Other"}],
         "children": [{"name": "G1"}, {"name": "G2", "active": false}]},
        {"name": "Other", "components": [{"type": "Holder"}]}]}]})");
    Scene& scene = engine.CreateScene("t");
    ReadContext ctx("t.json");
    auto built = loader.BuildScene(doc, scene, ctx);
    // Activation is a separate step after the whole tree is built, because a path may name an
    // object that comes later in the document, as Store/Other does for Shelf.
    ContentLoader::ActivateRoots(built);
    EXPECT_TRUE(ctx.Errors().empty()) << ctx.Errors()[0];
    auto* h = scene.FindByPath("Store/Shelf")->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->Price, 500);
    EXPECT_FLOAT_EQ(h->Speed, 0.5f);
    ASSERT_EQ(h->Goods.size(), 2u);
    EXPECT_EQ(h->Goods[1]->name(), "G2");
    EXPECT_FALSE(h->Goods[1]->ActiveSelf());
    EXPECT_EQ(h->Slots[0].Id, 7);
    // The path names an object, but the field is a Ref to a component, so it must resolve to the
    // Holder on that object.
    EXPECT_EQ(h->Other.Get(), scene.FindByPath("Store/Other")->GetComponent<Holder>());
    EXPECT_TRUE(h->awakeSawGoods);
    // Store gives no position, so the world z of Shelf equals the 2 written in its own position.
    EXPECT_NEAR(h->transform().Position().z, 2, 1e-5);
}

// Each case pairs a document with the start of its first error; an empty expectation means that
// the document must load without errors. The neighbouring cases mark where a rule ends: a scale of
// 0.01 is refused beside a BoxCollider but accepted on an object without one.
TEST_F(Fixture, BadContentNamesFileAndPathAndKeepsGoing) {
    struct Case {
        const char* json;
        const char* expect;
    } cases[] = {
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "Price": "cheap"}]}]})",
         "t.json: $.objects[0].components[0].Price: expected a 64-bit integer, got a string"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "Goods": ["A/Missing"]}]}]})",
         "t.json: $.objects[0].components[0].Goods[0]: no object at path 'A/Missing'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "t.json: $.objects[0].components[0].type: unknown component type 'Nope'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "Other": "A"}]}, {"name": "B"}]})", ""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "Other": "B"}]}, {"name": "B"}]})",
         "t.json: $.objects[0].components[0].Other: 'B': the object has no Holder component"},
        {R"({"objects": [{"name": "A", "colour": 3}]})", "t.json: $.objects[0].colour: unknown object member"},
        {R"({"objects": [{"name": "A", "position": [1, 2]}]})", "t.json: $.objects[0].position: expected [x, y, z]"},
        // What the loader cannot run is refused where it is written.
        {R"({"objects": [{"name": "A", "scale": [0.01, 1, 1], "components": [{"type": "BoxCollider"}]}]})",
         "t.json: $.objects[0].scale: expected a scale above 0.01 (or below -0.01) on every axis of an object with a collider"},
        {R"({"objects": [{"name": "A", "scale": [1, 0.01, 1]}]})", ""},  // a painted stripe
        {R"({"objects": [{"name": "A", "scale": 0}]})", "t.json: $.objects[0].scale: expected a scale above 0.0001"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder"}, {"type": "Holder", "Price": 2}]}]})",
         "t.json: $.objects[0].components[1].type: component 'Holder' is listed twice on one object"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "Other": "A//B"}]}]})",
         "t.json: $.objects[0].components[0].Other: expected an object path of names joined by '/'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "Other": ""}]}]})",
         "t.json: $.objects[0].components[0].Other: expected an object path"},
    };
    for (auto& c : cases) {
        Scene& scene = engine.CreateScene("t");
        ReadContext ctx("t.json");
        auto built = loader.BuildScene(nlohmann::json::parse(c.json), scene, ctx);
        ContentLoader::ActivateRoots(built);
        // The object itself must exist even when one of its members was refused, which is the
        // "keeps going" half of the test.
        EXPECT_NE(scene.FindByPath("A"), nullptr) << c.json;
        if (std::string(c.expect).empty()) {
            EXPECT_TRUE(ctx.Errors().empty()) << c.json;
        } else {
            ASSERT_FALSE(ctx.Errors().empty()) << c.json;
            // rfind with start 0 can match only at the beginning, so this is a prefix test and the
            // message may go on after the expected text.
            EXPECT_EQ(ctx.Errors()[0].rfind(c.expect, 0), 0u) << ctx.Errors()[0];
        }
        // The scene is unloaded and one frame run before the next case creates another scene of
        // the same name.
        engine.UnloadScene(scene);
        engine.Frame(0.01f);
    }
}

TEST_F(Fixture, AHugeReferenceGivesAShortMessage) {
    // The reference is 1,048,576 characters long and names no object. The single error must stay
    // below 1000 characters, so the message cannot quote the path in full.
    nlohmann::json doc = {{"objects", {{{"name", "A"}, {"components", {{{"type", "Holder"}, {"Other", std::string(1 << 20, 'x')}}}}}}}};
    Scene& scene = engine.CreateScene("t");
    ReadContext ctx("t.json");
    ContentLoader::ActivateRoots(loader.BuildScene(doc, scene, ctx));
    ASSERT_EQ(ctx.Errors().size(), 1u);
    EXPECT_LT(ctx.Errors()[0].size(), 1000u);
}

TEST_F(Fixture, NestingDeeperThanTheLimitIsRefusedBeforeReading) {
    // 50,000 levels of children would once run the loader out of stack.
    std::string deep;
    // Each round opens one object and one array, so 50,000 rounds nest 100,000 deep. The outer
    // object, its "objects" array and the innermost object add three, which gives the 100003 in
    // the expected message.
    for (int i = 0; i < 50000; ++i) deep += R"({"name": "a", "children": [)";
    deep += R"({"name": "b"})";
    for (int i = 0; i < 50000; ++i) deep += "]}";
    std::string error;
    EXPECT_FALSE(ContentLoader::ParseJsonText(R"({"objects": [)" + deep + "]}", "deep.json", &error));
    EXPECT_EQ(error.rfind("deep.json: $: arrays and objects nest 100003 deep, expected at most 128", 0), 0u) << error;
    // The same call accepts a document only three deep, so the refusal above comes from the depth
    // and not from the shape of the text.
    EXPECT_TRUE(ContentLoader::ParseJsonText(R"({"objects": [{"name": "a"}]})", "ok.json", &error));
}
