#pragma once
// Text messages sent to a named scene object and method from outside the
// game (the host application around it). A message may be posted from any
// thread; it is delivered on the main thread during the update phase of the
// next frame, to every live receiver of that object name and method, in the
// order the messages were posted. A message nobody receives is logged and
// dropped.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace sk {

class Engine;

class SceneMessages {
public:
    using Handler = std::function<void(const std::string& text)>;

    // The one delivery service of the process (the host reaches it with no
    // context but the names).
    static SceneMessages& Get();

    // Steps the delivery once a frame in the engine's update phase.
    void AttachTo(Engine& engine);
    void Detach();

    // Any thread.
    void Post(const std::string& objectName, const std::string& method, const std::string& text);

    // `handler` receives the messages for `method` of `object` while the
    // object lives. Returns a token for Unlisten.
    int Listen(GameObject& object, const std::string& method, Handler handler);
    void Unlisten(int token);

    // Delivers every message posted so far (the update system calls it).
    void Deliver();
    size_t PendingCount();
    // Forgets every message and receiver (between runs in one process).
    void Clear();

private:
    struct Message {
        std::string objectName, method, text;
    };
    struct Receiver {
        int token;
        Ref<GameObject> object;
        std::string method;
        Handler handler;
    };
    std::mutex m_Mutex;  // guards m_Queue only; receivers are main-thread
    std::vector<Message> m_Queue;
    std::vector<Receiver> m_Receivers;
    int m_NextToken = 1;
    Engine* m_Engine = nullptr;
    int m_SystemToken = 0;
};

}  // namespace sk
