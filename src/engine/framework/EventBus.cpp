/*
 * Passes events to the handlers subscribed to their id, at once or from a queue that Update
 * empties. Both ways end in Deliver, which counts nested deliveries in m_Delivering. While that
 * count is above zero, removing a handler only empties its slot, so the indexes of running
 * deliveries stay right. Compact sweeps out the empty slots once the outermost delivery has ended.
 */
#include "engine/framework/EventBus.h"

#include <algorithm>
#include <atomic>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace sk {

int EventIds::Next() {
    static std::atomic<int> next{1};
    // fetch_add returns the old value, so the ids run 1, 2, 3, and two threads cannot draw the
    // same one.
    return next.fetch_add(1);
}

EventBus::~EventBus() { Detach(); }

int EventBus::Subscribe(int id, Handler handler) {
    if (!handler) {
        Log::Warning("Event {}: an empty handler was not subscribed", id);
        return 0;
    }
    // One counter serves all event ids. It starts at 1, which leaves 0 to mean that nothing was
    // subscribed.
    int token = m_NextToken++;
    m_Handlers[id].push_back({token, std::make_shared<Handler>(std::move(handler))});
    return token;
}

void EventBus::Unsubscribe(int id, int token) {
    auto it = m_Handlers.find(id);
    if (it != m_Handlers.end())
        for (auto& s : it->second)
            if (s.token == token && s.handler) {
                s.handler.reset();
                m_NeedsCompact = true;
                if (m_Delivering == 0) Compact();
                return;
            }
    Log::Warning("Event {}: no handler with token {} to unsubscribe", id, token);
}

bool EventBus::Check(int id, int token) const {
    auto it = m_Handlers.find(id);
    if (it == m_Handlers.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(),
                       [&](const Subscription& s) { return s.token == token && s.handler; });
}

size_t EventBus::Count(int id) const {
    auto it = m_Handlers.find(id);
    if (it == m_Handlers.end()) return 0;
    return static_cast<size_t>(
        std::count_if(it->second.begin(), it->second.end(), [](const Subscription& s) { return s.handler != nullptr; }));
}

void EventBus::Fire(const void* sender, std::shared_ptr<EventArgs> e) {
    if (!e) {
        Log::Warning("An empty event was fired and dropped");
        return;
    }
    // The queue shares the event with the caller, so fields changed before the next Update reach
    // the handlers changed.
    m_Queue.push_back({sender, std::move(e)});
}

void EventBus::FireNow(const void* sender, std::shared_ptr<EventArgs> e) {
    if (!e) {
        Log::Warning("An empty event was fired and dropped");
        return;
    }
    Deliver(sender, *e);
}

void EventBus::Update() {
    if (m_Queue.empty()) return;
    std::vector<Queued> batch;
    // Handlers that call Fire push into the emptied m_Queue, not into the vector being walked.
    batch.swap(m_Queue);
    for (auto& q : batch) Deliver(q.sender, *q.args);
}

void EventBus::Deliver(const void* sender, EventArgs& e) {
    const int id = e.Id();
    ++m_Delivering;
    auto it = m_Handlers.find(id);
    if (it != m_Handlers.end()) {
        // Handlers subscribed during delivery sit past `count` and wait for
        // the next event; the index is re-checked because the vector may grow.
        const size_t count = it->second.size();
        for (size_t i = 0; i < count; ++i) {
            // The shared copy keeps the function alive if it unsubscribes itself while running.
            // The list is looked up anew because subscribing to a new id may rehash the map and
            // invalidate the iterator.
            std::shared_ptr<Handler> h = m_Handlers[id][i].handler;
            if (h) (*h)(sender, e);
        }
    }
    --m_Delivering;
    // Clear may reset the fields, so a sender that fires the same object again has to fill it
    // again.
    e.Clear();
    if (m_Delivering == 0 && m_NeedsCompact) Compact();
}

void EventBus::Compact() {
    for (auto& [id, list] : m_Handlers)
        std::erase_if(list, [](const Subscription& s) { return !s.handler; });
    std::erase_if(m_Handlers, [](const auto& entry) { return entry.second.empty(); });
    m_NeedsCompact = false;
}

void EventBus::AttachTo(Engine& engine) {
    // Leaves at most one callback registered when a bus is attached twice.
    Detach();
    m_Engine = &engine;
    m_SystemToken = engine.AddSystem(FramePhase::Update, [this] { Update(); }, "events");
}

void EventBus::Detach() {
    if (m_SystemToken != 0 && m_Engine != nullptr && Engine::TryGet() == m_Engine) m_Engine->RemoveSystem(m_SystemToken);
    m_SystemToken = 0;
    m_Engine = nullptr;
}

void EventBus::Clear() {
    m_Queue.clear();
    if (m_Delivering > 0) {
        // Deliver still indexes these lists, so they keep their length. If the first of three
        // handlers calls Clear, the other two slots are found empty and skipped.
        for (auto& [id, list] : m_Handlers)
            for (auto& s : list) s.handler.reset();
        m_NeedsCompact = true;
    } else {
        m_Handlers.clear();
        m_NeedsCompact = false;
    }
}

}  // namespace sk
