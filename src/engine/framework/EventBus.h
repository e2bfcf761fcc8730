#pragma once
// Events with integer ids. Fire queues an event until the next Update of the
// bus (once a frame when attached to the engine); FireNow hands it to the
// handlers at once. Handlers may subscribe and unsubscribe while an event is
// being delivered: a handler added then first hears the next event, one
// removed then is not called any more.
#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace sk {

class Engine;

// Base of every event. Each event class answers its class-wide id.
class EventArgs {
public:
    virtual ~EventArgs() = default;
    virtual int Id() const = 0;
    // Called after the event was delivered; resets fields for reuse.
    virtual void Clear() {}
};

namespace EventIds {
// A new id, unique within the run.
int Next();
}  // namespace EventIds

// The id of event class T, handed out the first time it is asked for.
template <class T>
int EventIdOf() {
    static const int id = EventIds::Next();
    return id;
}

class EventBus {
public:
    using Handler = std::function<void(const void* sender, const EventArgs& e)>;

    EventBus() = default;
    ~EventBus();
    EventBus(const EventBus&) = delete;
    EventBus& operator=(const EventBus&) = delete;

    // Returns a token (never 0) that unsubscribes the handler again.
    int Subscribe(int id, Handler handler);
    // Typed form: the handler receives the event as its own class.
    template <class T>
    int Subscribe(int id, std::function<void(const void* sender, const T& e)> handler) {
        return Subscribe(id, [h = std::move(handler)](const void* sender, const EventArgs& e) {
            if (auto* typed = dynamic_cast<const T*>(&e)) h(sender, *typed);
        });
    }
    void Unsubscribe(int id, int token);
    // True while the handler of `token` is subscribed to `id`.
    bool Check(int id, int token) const;
    // Number of handlers subscribed to `id`.
    size_t Count(int id) const;

    // Queues the event; it is delivered at the next Update. Events fired while
    // Update delivers wait for the Update after.
    void Fire(const void* sender, std::shared_ptr<EventArgs> e);
    // Delivers the event before returning.
    void FireNow(const void* sender, std::shared_ptr<EventArgs> e);
    size_t QueuedCount() const { return m_Queue.size(); }

    // Delivers the queued events in the order they were fired.
    void Update();
    // Runs Update in the engine's update phase every frame.
    void AttachTo(Engine& engine);
    void Detach();
    // Drops queued events and every handler.
    void Clear();

private:
    struct Subscription {
        int token;
        std::shared_ptr<Handler> handler;  // null once unsubscribed
    };
    struct Queued {
        const void* sender;
        std::shared_ptr<EventArgs> args;
    };
    void Deliver(const void* sender, EventArgs& e);
    void Compact();

    std::unordered_map<int, std::vector<Subscription>> m_Handlers;
    std::vector<Queued> m_Queue;
    int m_NextToken = 1;
    int m_Delivering = 0;
    bool m_NeedsCompact = false;
    Engine* m_Engine = nullptr;
    int m_SystemToken = 0;
};

}  // namespace sk
