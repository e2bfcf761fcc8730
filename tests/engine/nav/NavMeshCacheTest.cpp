#include <gtest/gtest.h>

#include <DetourNavMesh.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstring>

#include "engine/nav/NavLevel.h"
#include "support/Scratch.h"

using namespace navtest;
namespace fs = std::filesystem;

namespace {

fs::path Folder(const std::string& name) {
    fs::path p = fs::path(sk::test::ScratchDir()) / name;
    fs::remove_all(p);
    return p;
}

std::vector<unsigned char> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& p, const std::vector<unsigned char>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Tiles, polygons, vertices and links of two meshes, compared as the mesh has them.
void ExpectSameMesh(const NavMesh& a, const NavMesh& b) {
    EXPECT_EQ(a.TileData(), b.TileData());
    EXPECT_EQ(a.PolygonCount(), b.PolygonCount());
    EXPECT_EQ(a.GetBounds().Min, b.GetBounds().Min);
    EXPECT_EQ(a.GetBounds().Max, b.GetBounds().Max);
    const dtNavMesh* ma = a.Detour();
    const dtNavMesh* mb = b.Detour();
    ASSERT_EQ(ma->getMaxTiles(), mb->getMaxTiles());
    for (int t = 0; t < ma->getMaxTiles(); ++t) {
        const dtMeshTile* ta = ma->getTile(t);
        const dtMeshTile* tb = mb->getTile(t);
        ASSERT_EQ(ta->header != nullptr, tb->header != nullptr) << "tile " << t;
        if (!ta->header) continue;
        ASSERT_EQ(ta->header->polyCount, tb->header->polyCount);
        ASSERT_EQ(ta->header->vertCount, tb->header->vertCount);
        ASSERT_EQ(ta->dataSize, tb->dataSize);
        // The whole tile as linked up by the mesh, links included.
        EXPECT_EQ(0, std::memcmp(ta->data, tb->data, static_cast<size_t>(ta->dataSize))) << "tile " << t;
    }
    std::vector<Vector3> sa = a.SurfaceTriangles(), sb = b.SurfaceTriangles();
    EXPECT_EQ(sa, sb);
}

// The level with an agent walking round the wall; returns where the agent is
// after `frames` frames and the path the world gives for the same walk.
struct Walk {
    Vector3 End;
    std::vector<Vector3> Path;
    bool FromCache = false;
};

Walk WalkRoundTheWall(const std::vector<fs::path>& cache, int frames = 120) {
    Engine e;
    Scene& s = e.CreateScene("level");
    BuildLevel(s);
    NavWorld nav;
    nav.AttachTo(e);
    nav.BakeFilter = Filter();
    nav.MeshCache.Folders = cache;
    GameObject* go = s.CreateGameObject("Npc");
    go->transform().SetPosition({-5, 0, 0});
    NavAgent* agent = go->AddComponent<NavAgent>();
    agent->SetDestination({5, 0, 0});
    for (int i = 0; i < frames; ++i) e.Frame(kFrame);
    Walk w;
    w.End = go->transform().Position();
    w.Path = nav.StraightPath({-5, 0, -3}, {5, 0, 3});
    w.FromCache = nav.MeshFromCache();
    return w;
}

}  // namespace

// A stored mesh read back is the baked mesh: the same tile bytes, polygons,
// vertices and links, and agents walk the same steps on it.
TEST(NavMeshCache, TheStoredMeshIsTheBakedMeshAndWalksTheSame) {
    Engine e;
    Scene& s = e.CreateScene("level");
    BuildLevel(s);
    NavBuildInput input = NavBuildInput::FromScene(s, Filter());
    NavBuildSettings settings;
    auto baked = NavMesh::Build(input, settings);
    ASSERT_TRUE(baked);
    const uint64_t key = NavMesh::BakeKey(input, settings);
    std::vector<unsigned char> bytes = baked->ToBytes(key);
    std::string error;
    auto loaded = NavMesh::FromBytes(bytes.data(), bytes.size(), key, &error);
    ASSERT_TRUE(loaded) << error;
    ExpectSameMesh(*baked, *loaded);
    EXPECT_EQ(loaded->Settings().AgentRadius, settings.AgentRadius);

    // Through the world: a first run bakes and stores, a second one reads it.
    fs::path folder = Folder("walk");
    Walk first = WalkRoundTheWall({folder});
    Walk second = WalkRoundTheWall({folder});
    Walk plain = WalkRoundTheWall({});
    EXPECT_FALSE(first.FromCache);
    EXPECT_TRUE(second.FromCache);
    EXPECT_FALSE(plain.FromCache);
    ASSERT_FALSE(plain.Path.empty());
    EXPECT_EQ(second.Path, plain.Path);
    EXPECT_EQ(second.End, plain.End) << "the agent walked otherwise on the stored mesh";
    EXPECT_EQ(first.End, plain.End);
}

// Another level, other settings, or a damaged or shortened file: the stored
// mesh is refused with a reason, and the world bakes and stores afresh.
TEST(NavMeshCache, AStaleOrDamagedMeshIsNeverUsed) {
    Engine e;
    Scene& s = e.CreateScene("level");
    BuildLevel(s);
    NavBuildInput input = NavBuildInput::FromScene(s, Filter());
    NavBuildSettings settings;
    auto baked = NavMesh::Build(input, settings);
    ASSERT_TRUE(baked);
    const uint64_t key = NavMesh::BakeKey(input, settings);
    const std::vector<unsigned char> good = baked->ToBytes(key);

    // The key follows every triangle and every setting.
    NavBuildInput moved = input;
    moved.Vertices.back().x += 0.01f;
    NavBuildSettings wider = settings;
    wider.AgentRadius += 0.05f;
    NavBuildInput flipped = input;
    flipped.Triangles.back().Walkable = !flipped.Triangles.back().Walkable;
    for (uint64_t other : {NavMesh::BakeKey(moved, settings), NavMesh::BakeKey(input, wider),
                           NavMesh::BakeKey(flipped, settings)})
        EXPECT_NE(other, key);

    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        uint64_t key;
    };
    std::vector<Case> cases;
    cases.push_back({"another level's key", good, key ^ 1});
    cases.push_back({"empty", {}, key});
    cases.push_back({"cut short in the header", {good.begin(), good.begin() + 20}, key});
    cases.push_back({"cut short in the tile", {good.begin(), good.end() - 7}, key});
    std::vector<unsigned char> longer = good;
    longer.push_back(0);
    cases.push_back({"bytes to spare", longer, key});
    std::vector<unsigned char> flippedTile = good;
    flippedTile[flippedTile.size() - 100] ^= 0x40;
    cases.push_back({"a bit flipped in the tile", flippedTile, key});
    std::vector<unsigned char> oldLayout = good;
    oldLayout[8] ^= 0xff;
    cases.push_back({"another layout", oldLayout, key});
    std::vector<unsigned char> text(good.size(), 'x');
    cases.push_back({"not a mesh", text, key});
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(NavMesh::FromBytes(c.bytes.data(), c.bytes.size(), c.key, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }

    // In the world: a damaged file is baked over and works again next time.
    fs::path folder = Folder("damaged");
    Walk first = WalkRoundTheWall({folder}, 2);
    ASSERT_FALSE(first.FromCache);
    std::vector<fs::path> files;
    for (auto& f : fs::directory_iterator(folder)) files.push_back(f.path());
    ASSERT_EQ(files.size(), 1u) << "one file per level, no leftovers";
    std::vector<unsigned char> stored = ReadAll(files[0]);
    stored[stored.size() / 2] ^= 0x10;
    WriteAll(files[0], stored);
    Walk again = WalkRoundTheWall({folder}, 2);
    EXPECT_FALSE(again.FromCache) << "a damaged mesh was used";
    EXPECT_EQ(ReadAll(files[0]), good) << "the damaged file was not replaced by the bake";
    EXPECT_TRUE(WalkRoundTheWall({folder}, 2).FromCache);
}

// A folder that cannot be written (a read-only install) is passed over for
// the next one; with none writable, the level is still baked and walked.
TEST(NavMeshCache, AnUnwritableFolderIsPassedOver) {
    // Under a plain file no folder can be made, whoever runs the test.
    fs::path blocker = Folder("blocker");
    WriteAll(blocker, {1, 2, 3});
    fs::path unwritable = blocker / "navcache";
    fs::path user = Folder("user");
    Walk first = WalkRoundTheWall({unwritable, user}, 2);
    EXPECT_FALSE(first.FromCache);
    EXPECT_FALSE(fs::is_empty(user));
    EXPECT_TRUE(WalkRoundTheWall({unwritable, user}, 2).FromCache);
    Walk nowhere = WalkRoundTheWall({unwritable}, 120);
    EXPECT_FALSE(nowhere.FromCache);
    EXPECT_EQ(nowhere.End, WalkRoundTheWall({}, 120).End) << "the level walked otherwise without a cache";
}
