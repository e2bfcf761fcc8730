/*
 * Checks how events travel from sender to handler, queued or at once. Fire puts an event in a
 * queue that Update empties, while FireNow calls the handlers before it returns. A bus attached to
 * an Engine gets its Update from each frame until it is detached. Handlers may fire, subscribe and
 * unsubscribe while a delivery is running, and the tests fix when such changes take effect.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/framework/EventBus.h"

using namespace sk;

namespace {
// Clear sets the amount back to zero, which lets a test see from outside that the bus has cleared
// an event after delivery.
struct MoneyChanged : EventArgs {
    static int EventId() { return EventIdOf<MoneyChanged>(); }
    int Id() const override { return EventId(); }
    void Clear() override { Amount = 0; }
    int Amount = 0;
};
struct LevelLoaded : EventArgs {
    static int EventId() { return EventIdOf<LevelLoaded>(); }
    int Id() const override { return EventId(); }
};

std::shared_ptr<MoneyChanged> Money(int amount) {
    auto e = std::make_shared<MoneyChanged>();
    e->Amount = amount;
    return e;
}
}  // namespace

TEST(EventBus, EachEventClassKeepsItsOwnId) {
    int money = MoneyChanged::EventId();
    int level = LevelLoaded::EventId();
    EXPECT_NE(money, level);
    EXPECT_EQ(MoneyChanged::EventId(), money);
    EXPECT_NE(EventIds::Next(), EventIds::Next());
}

TEST(EventBus, FireWaitsForUpdateWhileFireNowDeliversAtOnce) {
    EventBus bus;
    std::vector<std::string> heard;
    int senderTag = 0;
    bus.Subscribe(MoneyChanged::EventId(), [&](const void* sender, const EventArgs& e) {
        // The sender is handed through as a bare address, so a handler can compare it without
        // knowing its type.
        EXPECT_EQ(sender, &senderTag);
        heard.push_back("money " + std::to_string(static_cast<const MoneyChanged&>(e).Amount));
    });
    bus.Subscribe(LevelLoaded::EventId(), [&](const void*, const EventArgs&) { heard.push_back("level"); });

    bus.Fire(&senderTag, Money(5));
    bus.Fire(&senderTag, std::make_shared<LevelLoaded>());
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(bus.QueuedCount(), 2u);

    auto now = Money(7);
    // Overtakes the two queued events. The test keeps its own pointer to this one so that it can
    // read the amount after the bus has cleared it.
    bus.FireNow(&senderTag, now);
    EXPECT_EQ(heard, std::vector<std::string>{"money 7"});
    EXPECT_EQ(now->Amount, 0) << "delivered events are cleared";

    bus.Update();
    EXPECT_EQ(heard, (std::vector<std::string>{"money 7", "money 5", "level"}));
    EXPECT_EQ(bus.QueuedCount(), 0u);
}

TEST(EventBus, AttachedBusDeliversInTheUpdatePhaseOfTheNextFrame) {
    Engine e;
    EventBus bus;
    bus.AttachTo(e);
    std::vector<int64_t> deliveredInFrame;
    bus.Subscribe<MoneyChanged>(MoneyChanged::EventId(), [&](const void*, const MoneyChanged& m) {
        // Packs frame and amount into one number: 101 is amount 1 in frame 1, and 303 is amount 3
        // in frame 3, so one list proves both order and timing.
        deliveredInFrame.push_back(Time::frameCount() * 100 + m.Amount);
        // Fired while delivering: waits for the next frame, no endless loop.
        if (m.Amount < 3) bus.Fire(nullptr, Money(m.Amount + 1));
    });
    bus.Fire(nullptr, Money(1));
    e.Frame(0.1f);
    e.Frame(0.1f);
    e.Frame(0.1f);
    EXPECT_EQ(deliveredInFrame, (std::vector<int64_t>{101, 202, 303}));
    bus.Detach();
    // With the bus detached, a further frame no longer empties its queue, so the list stays at
    // three entries.
    bus.Fire(nullptr, Money(9));
    e.Frame(0.1f);
    EXPECT_EQ(deliveredInFrame.size(), 3u);
}

TEST(EventBus, HandlersMayChangeSubscriptionsDuringDelivery) {
    EventBus bus;
    const int id = MoneyChanged::EventId();
    std::vector<std::string> calls;
    int second = 0, added = 0;
    bus.Subscribe(id, [&](const void*, const EventArgs&) {
        calls.push_back("first");
        // Runs on both events, but by the second one this subscription is gone, hence the check
        // first. The variable is captured by reference because it gets its number only after this
        // handler is subscribed.
        if (bus.Check(id, second)) bus.Unsubscribe(id, second);
        // Zero stands for not yet subscribed, so the extra handler is added on the first event
        // only.
        if (added == 0)
            added = bus.Subscribe(id, [&](const void*, const EventArgs&) { calls.push_back("added"); });
    });
    second = bus.Subscribe(id, [&](const void*, const EventArgs&) { calls.push_back("second"); });
    int self = 0;
    // The handler needs its own number to unsubscribe, and that is known only once Subscribe has
    // returned, so self is declared beforehand and captured by reference.
    self = bus.Subscribe(id, [&](const void*, const EventArgs&) {
        calls.push_back("self");
        bus.Unsubscribe(id, self);
    });
    EXPECT_EQ(bus.Count(id), 3u);

    bus.FireNow(nullptr, Money(1));
    // "second" was removed before its turn; "added" waits for the next event.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "self"}));
    EXPECT_FALSE(bus.Check(id, second));
    EXPECT_FALSE(bus.Check(id, self));
    EXPECT_TRUE(bus.Check(id, added));

    calls.clear();
    bus.FireNow(nullptr, Money(2));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
    // Three subscriptions, less second and self, plus added, leave two.
    EXPECT_EQ(bus.Count(id), 2u);
}
