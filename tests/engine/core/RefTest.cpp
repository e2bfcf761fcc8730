#include <gtest/gtest.h>

#include <type_traits>

#include "engine/core/Engine.h"

using namespace sk;

namespace {
struct Base : Component {};
struct Derived : Base {};
struct Other : Component {};
}  // namespace

// A handle converts the way the pointer does: up, never down or sideways.
static_assert(std::is_convertible_v<Ref<Derived>, Ref<Base>>);
static_assert(std::is_convertible_v<Ref<Derived>, Ref<Component>>);
static_assert(!std::is_convertible_v<Ref<Base>, Ref<Derived>>);
static_assert(!std::is_constructible_v<Ref<Derived>, Ref<Base>>);
static_assert(!std::is_convertible_v<Ref<Other>, Ref<Base>>);
static_assert(!std::is_constructible_v<Ref<Other>, Ref<Base>>);

TEST(Ref, CheckedCastGoesDownOnlyToTheRealType) {
    Engine e;
    GameObject* go = e.CreateScene("s").CreateGameObject("A");
    Ref<Base> asBase = go->AddComponent<Derived>();
    Ref<Component> other = go->AddComponent<Other>();
    EXPECT_TRUE(RefCast<Derived>(asBase));
    EXPECT_EQ(RefCast<Derived>(asBase).Get(), asBase.Get());
    EXPECT_FALSE(RefCast<Base>(other));     // an Other is no Base
    EXPECT_FALSE(RefCast<Derived>(Ref<Base>()));  // null stays null
}

TEST(Ref, StaleHandleReadsAsNullEvenAfterItsSlotIsReused) {
    Engine e;
    Scene& s = e.CreateScene("s");
    GameObject* go = s.CreateGameObject("A");
    Ref<Base> ref = go->AddComponent<Derived>();
    Ref<Base> copy = ref;
    go->Destroy();
    e.Frame(0.016f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_FALSE(RefCast<Derived>(copy));
    // New objects take the freed slots; the old handle still reads null.
    for (int i = 0; i < 8; ++i) s.CreateGameObject("B")->AddComponent<Derived>();
    EXPECT_EQ(ref.Get(), nullptr);
}
