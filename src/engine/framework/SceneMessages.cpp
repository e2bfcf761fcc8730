/*
 * Queues text messages and hands them to handlers registered for an object name and method. Post
 * only appends under the mutex; Deliver, run in the engine's update phase once attached, empties
 * the queue and calls the matching handlers. The mutex guards the queue alone, so Post may come
 * from another thread, while the receiver list must stay on the delivering one.
 */
#include "engine/framework/SceneMessages.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace sk {

SceneMessages& SceneMessages::Get() {
    static SceneMessages instance;
    return instance;
}

void SceneMessages::AttachTo(Engine& engine) {
    Detach();
    m_Engine = &engine;
    m_SystemToken = engine.AddSystem(FramePhase::Update, [this] { Deliver(); });
}

void SceneMessages::Detach() {
    if (m_SystemToken != 0 && m_Engine != nullptr && Engine::TryGet() == m_Engine) m_Engine->RemoveSystem(m_SystemToken);
    m_SystemToken = 0;
    m_Engine = nullptr;
}

void SceneMessages::Post(const std::string& objectName, const std::string& method, const std::string& text) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Queue.push_back({objectName, method, text});
}

int SceneMessages::Listen(GameObject& object, const std::string& method, Handler handler) {
    int token = m_NextToken++;
    m_Receivers.push_back({token, Ref<GameObject>(&object), method, std::move(handler)});
    return token;
}

void SceneMessages::Unlisten(int token) {
    std::erase_if(m_Receivers, [token](const Receiver& r) { return r.token == token; });
}

size_t SceneMessages::PendingCount() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Queue.size();
}

void SceneMessages::Deliver() {
    std::vector<Message> batch;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Swapping keeps the lock short and leaves it free while handlers run. A handler can
        // therefore call Post, and its message waits for the next Deliver.
        batch.swap(m_Queue);
    }
    std::erase_if(m_Receivers, [](const Receiver& r) { return !r.object.Get(); });
    for (const Message& m : batch) {
        // A handler may add or remove receivers; walk a copy of the matches.
        std::vector<Handler> targets;
        // Matches are gathered anew for each message. If the first of two messages makes a handler
        // unlisten another, that one still gets the first message when already copied, but not the
        // second.
        for (const Receiver& r : m_Receivers)
            if (GameObject* go = r.object.Get(); go && go->name() == m.objectName && r.method == m.method)
                targets.push_back(r.handler);
        if (targets.empty()) {
            Log::Warning("message for {}.{} has no receiver: {}", m.objectName, m.method, m.text);
            continue;
        }
        for (auto& h : targets) h(m.text);
    }
}

void SceneMessages::Clear() {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Queue.clear();
    }
    m_Receivers.clear();
}

}  // namespace sk
