#pragma once
// A component with one instance: found among the loaded scenes, or made on a
// new object named after the type that survives scene unloads.
#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"

namespace sk::game {

template <class T>
class SingletonComponent : public Component {
public:
    static T* Instance() {
        if (T* t = s_Instance.Get()) return t;
        if (Engine* e = Engine::TryGet()) {
            if (T* found = e->FindObjectOfType<T>(true)) {
                s_Instance = found;
                return found;
            }
            GameObject* go = e->PersistentScene().CreateGameObject(DemangledName(typeid(T).name()));
            return go->AddComponent<T>();  // records itself in Awake
        }
        return nullptr;
    }
    void Awake() override { s_Instance = static_cast<T*>(this); }

protected:
    static inline Ref<T> s_Instance;
};

}  // namespace sk::game
