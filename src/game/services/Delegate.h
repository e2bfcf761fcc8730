#pragma once
// A multicast callback list; handlers are added and removed by token, and a
// handler may remove itself while being called.
#include <functional>
#include <memory>
#include <vector>

namespace sk::game {

template <class... Args>
class Delegate {
public:
    using Fn = std::function<void(Args...)>;
    int Add(Fn f) {
        int token = m_Next++;
        m_Handlers.push_back({token, std::make_shared<Fn>(std::move(f))});
        return token;
    }
    void Remove(int token) {
        for (auto it = m_Handlers.begin(); it != m_Handlers.end(); ++it)
            if (it->token == token) {
                m_Handlers.erase(it);
                return;
            }
    }
    bool HasHandlers() const { return !m_Handlers.empty(); }
    size_t Count() const { return m_Handlers.size(); }
    void operator()(Args... args) const {
        auto snapshot = m_Handlers;
        for (auto& h : snapshot) (*h.fn)(args...);
    }

private:
    struct Handler {
        int token;
        std::shared_ptr<Fn> fn;
    };
    std::vector<Handler> m_Handlers;
    int m_Next = 1;
};

}  // namespace sk::game
