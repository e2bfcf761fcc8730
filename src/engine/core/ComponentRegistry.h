#pragma once
// Maps a component type name used in content files to the code that adds the
// component and reads its fields. Adding a component type is one Register call.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

namespace sk {

class ComponentRegistry {
public:
    struct Entry {
        std::string name;
        // Adds the component, or returns the one of this type already there.
        std::function<Component*(GameObject&)> addOrGet;
        std::function<bool(Component&, const nlohmann::json&, ReadContext&)> read;
    };

    static ComponentRegistry& Instance();

    // T needs a default constructor; fields come from T::Reflect if it has one.
    template <class T>
    void Register(const std::string& name) {
        Entry e;
        e.name = name;
        e.addOrGet = [](GameObject& go) -> Component* {
            for (auto& c : go.Components())
                if (c->IsAlive() && typeid(*c) == typeid(T)) return c.get();
            return go.AddComponent<T>();
        };
        e.read = [name](Component& c, const nlohmann::json& j, ReadContext& ctx) {
            if constexpr (Reflected<T>) {
                return ReadFields(j, static_cast<T&>(c), ctx, name.c_str(), {"type", "enabled"});
            } else {
                for (auto it = j.begin(); it != j.end(); ++it)
                    if (it.key() != "type" && it.key() != "enabled") {
                        ScopedPath sp(ctx, it.key());
                        ctx.Error("unknown field of " + name);
                    }
                return true;
            }
        };
        m_ByName[name] = std::move(e);
        m_Names[std::type_index(typeid(T))] = name;
    }

    const Entry* Find(const std::string& name) const;
    // The registered name of a component's type, or its C++ name.
    std::string NameOf(const Component& c) const;
    std::vector<std::string> Names() const;

private:
    std::map<std::string, Entry> m_ByName;
    std::map<std::type_index, std::string> m_Names;
};

}  // namespace sk
