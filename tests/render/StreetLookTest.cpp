// The street round every store as the renderer dresses it: the lamps lean
// over the kerb away from the store, and the pavement reads as stone in the
// level's sun, not as a white sheet beside the kerb.
#include <gtest/gtest.h>

#ifdef SHOPKEEPER_HAS_WINDOW
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "render/ArtStyle.h"
#include "render/WorldModels.h"

using namespace sk;
using namespace sk::render;
using nlohmann::json;

namespace {

// A key the level file leaves out reaches this as a null json, which is no array, so it takes the
// fallback. So does an array that does not have exactly three entries.
Vector3 Vec(const json& j, Vector3 fallback) {
    if (!j.is_array() || j.size() != 3) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// The result points into `list`, so the parsed scene has to outlive it; the tests keep theirs in a
// local for the whole round. With two objects of one name the first wins.
const json* Named(const json& list, const std::string& name) {
    for (const json& o : list)
        if (o.value("name", "") == name) return &o;
    return nullptr;
}

// A file that cannot be opened or parsed makes json::parse throw, which fails the test at once.
json Level(int n) {
    std::ifstream in(std::string(SHOPKEEPER_CONTENT_DIR) + "/Scenes/level_" + std::to_string(n) + ".json");
    return json::parse(in);
}

// The text is "#rrggbb": the + 1 steps over the '#' and the rest is read in base 16. A component
// without a Color counts as white.
Color HexColor(const json& component) {
    const std::string hex = component.value("Color", "#ffffff");
    return Color::Hex(static_cast<unsigned>(std::strtoul(hex.c_str() + 1, nullptr, 16)));
}

}  // namespace

TEST(StreetLook, EveryLampLeansAwayFromTheWallItStandsBy) {
    for (int level = 1; level <= 7; ++level) {
        const json scene = Level(level);
        const json* env = Named(scene["objects"], "Environment");
        ASSERT_TRUE(env) << level;
        const json* floor = Named((*env)["children"], "Floor");
        const json* outside = Named((*env)["children"], "Outside");
        ASSERT_TRUE(floor && outside) << level;
        const Vector3 size = Vec((*floor)["scale"], {});
        int lamps = 0, sides = 0;
        for (const json& o : (*outside)["children"]) {
            const std::string name = o.value("name", "");
            if (name.rfind("Lamp_", 0) != 0) continue;
            ++lamps;
            const Vector3 at = Vec(o["position"], {}), e = Vec(o.value("rotation", json()), {});
            const Matrix4 world = Matrix4::TRS(at, Quaternion::Euler(e.x, e.y, e.z), Vec(o["scale"], Vector3::One()));
            // A fresh batch for each lamp, so the vertices averaged below belong to this lamp
            // alone.
            ModelBatch batch;
            batch.AddProp(PropKind::Lamp, world, LevelPalette{}, 1, Color::Hex(0x3d4450));
            // The lit head is the one pale yellow part.
            Vector3 head{};
            int n = 0;
            for (const BatchVertex& v : batch.Vertices)
                if (v.Rgba == PackColor(Color::Hex(0xfff3b0))) head += v.Position, ++n;
            ASSERT_GT(n, 0) << name;
            head = head * (1.0f / static_cast<float>(n));
            // The wall it stands by is the nearer of the front/back and side ones;
            // away from it is outward from the store's middle along that axis.
            const bool side = std::fabs(at.x) - size.x / 2 > std::fabs(at.z) - size.z / 2;
            sides += side;
            const Vector3 out = side ? Vector3{at.x > 0 ? 1.0f : -1.0f, 0, 0} : Vector3{0, 0, at.z > 0 ? 1.0f : -1.0f};
            const Vector3 lean{head.x - at.x, 0, head.z - at.z};
            // The dot product is how far the head hangs out from the lamp's foot in the outward
            // direction; a lamp leaning towards the store gives a negative number.
            EXPECT_GT(Vector3::Dot(lean, out), 0.3f) << "level " << level << " " << name << " at (" << at.x << ", "
                                                     << at.z << ") leans (" << lean.x << ", " << lean.z << ")";
            // The cross product is the drift along the wall. For out = (1, 0, 0) it comes to
            // |lean.z|, so a lamp turned a quarter too far fails here.
            EXPECT_LT(std::fabs(lean.x * out.z - lean.z * out.x), 0.05f) << "level " << level << " " << name;
        }
        // The loop checks nothing when no name matches, so these counts keep a level without lamps
        // from passing.
        EXPECT_GT(lamps, 2) << level;
        EXPECT_GT(sides, 0) << "level " << level << " has lamps on its side pavements";
    }
}

// How the top of a flat thing looks in the level's sun: lit by the sky's
// ambient light and the sun from above, as the renderer lights it.
struct TopLight {
    // These values stand when a scene has no Light component.
    Color ambient{0.42f, 0.45f, 0.52f, 1}, sun{0.75f, 0.72f, 0.68f, 1};
    float down = 0.85f;
    // Only the scene's top-level objects are searched, not their children, and with several lights
    // the last one read wins.
    explicit TopLight(const json& scene) {
        for (const json& o : scene["objects"])
            for (const json& c : o.value("components", json::array()))
                if (c.value("type", "") == "Light") {
                    const Vector3 e = Vec(o.value("rotation", json()), {});
                    // For a surface facing up this is the cosine of the sun's angle: 1 when it
                    // shines straight down, 0 when it shines along the ground.
                    down = -(Quaternion::Euler(e.x, e.y, e.z) * Vector3::Forward()).y;
                    const float k = c.value("Intensity", 1.0f);
                    sun = HexColor(c);
                    sun = {sun.r * k, sun.g * k, sun.b * k, 1};
                    const std::string a = c.value("Ambient", "#6b7385");
                    ambient = Color::Hex(static_cast<unsigned>(std::strtoul(a.c_str() + 1, nullptr, 16)));
                }
    }
    // Each channel is cut off at 1, as on a screen. With the default light, red is scaled by 0.42
    // + 0.75 * 0.85 = 1.0575, so 0.9 becomes about 0.95 and a full 1 is clipped.
    Color Lit(const Color& c) const {
        return {std::min(1.0f, c.r * (ambient.r + sun.r * down)), std::min(1.0f, c.g * (ambient.g + sun.g * down)),
                std::min(1.0f, c.b * (ambient.b + sun.b * down)), 1};
    }
    // The brightest channel, and how far apart two colours look (0..3).
    float Peak(const Color& c) const {
        const Color l = Lit(c);
        return std::max({l.r, l.g, l.b});
    }
    // Compares the colours after lighting, so a channel that clips to 1 in both adds nothing,
    // however much the raw colours differ.
    float Apart(const Color& a, const Color& b) const {
        const Color x = Lit(a), y = Lit(b);
        return std::fabs(x.r - y.r) + std::fabs(x.g - y.g) + std::fabs(x.b - y.b);
    }
    float Lightness(const Color& c) const {
        const Color l = Lit(c);
        return l.r + l.g + l.b;
    }
};

TEST(StreetLook, PavementReadsAsStoneInTheSunBesideTheKerb) {
    for (int level = 1; level <= 7; ++level) {
        const json scene = Level(level);
        const TopLight light(scene);
        const json* env = Named(scene["objects"], "Environment");
        ASSERT_TRUE(env) << level;
        const json* outside = Named((*env)["children"], "Outside");
        ASSERT_TRUE(outside) << level;
        const json* pavement = Named((*outside)["children"], "Pavement_S");
        const json* kerb = Named((*outside)["children"], "Kerb_S");
        ASSERT_TRUE(pavement && kerb) << level;
        // The colour is taken from the first component, so the order of components in the level
        // file matters here.
        const Color p = HexColor((*pavement)["components"][0]), k = HexColor((*kerb)["components"][0]);
        EXPECT_LT(light.Peak(p), 0.93f) << "level " << level << ": the pavement burns out to white in the sun";
        // The difference is signed: the kerb has to be the lighter of the two, and a darker kerb
        // fails however clear the contrast.
        EXPECT_GT(light.Lightness(k) - light.Lightness(p), 0.25f) << "level " << level << ": the kerb does not stand out";
    }
}

// An unlock plate is what a player looks for first: on level 7's cream floor
// its pale yellow was all but the floor's own colour.
TEST(StreetLook, UnlockPlatesStandOutFromTheFloor) {
    ArtStyle style;
    std::string error;
    ASSERT_TRUE(style.Load(std::string(SHOPKEEPER_CONTENT_DIR) + "/Art/Style.json", &error)) << error;
    for (int level = 1; level <= 7; ++level) {
        const json scene = Level(level);
        const TopLight light(scene);
        const LevelPalette& palette = style.Palette("level_" + std::to_string(level));
        int plates = 0;
        // A stack of objects still to visit, so plates are found at any depth. It holds pointers
        // into `scene`, which stay good because nothing changes the scene during the walk.
        std::vector<const json*> todo;
        for (const json& o : scene["objects"]) todo.push_back(&o);
        while (!todo.empty()) {
            const json& o = *todo.back();
            todo.pop_back();
            if (!o.is_object()) continue;
            const std::string name = o.value("name", "");
            static const json none = json::array();
            for (const json& c : o.contains("children") ? o["children"] : none) {
                // Pushed before the name test, so children that are not pads are still searched.
                todo.push_back(&c);
                if (!c.is_object() || name.rfind("Unlock", 0) != 0 || c.value("name", "") != "Pad") continue;
                for (const json& m : c.value("components", json::array()))
                    if (m.value("type", "") == "MeshRenderer") {
                        ++plates;
                        const Color pad = HexColor(m);
                        // The plate has to differ from both floor colours; being close to either
                        // one is a failure.
                        for (const Color& floor : {palette.FloorA, palette.FloorB})
                            EXPECT_GT(light.Apart(pad, floor), 0.28f)
                                << "level " << level << ": the plate " << name << " (" << m.value("Color", "")
                                << ") is hard to tell from the floor";
                    }
            }
        }
        // Counts the mesh renderers found on pads, so at least four are needed and a renamed pad
        // cannot make the test pass by checking nothing.
        EXPECT_GT(plates, 3) << level;
    }
}

#else
TEST(StreetLook, NeedsTheWindowRenderer) { GTEST_SKIP() << "built without the window renderer"; }
#endif
