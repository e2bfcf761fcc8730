#pragma once
// Field reading for content: a type lists its serialised fields once, in a
// static Reflect(FieldList<T>&), and the loader reads JSON into it. Every error
// names the file, the JSON path and what was expected.
#include <nlohmann/json.hpp>

#include <any>
#include <typeinfo>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace sk {

class GameObject;
class Component;

// Caller data carried through loads and shows.
using UserData = std::any;

class ReadContext {
public:
    explicit ReadContext(std::string file) : m_File(std::move(file)) {}

    const std::string& File() const { return m_File; }
    std::string JsonPath() const;
    void Push(const std::string& key) { m_Path.push_back("." + key); }
    void PushIndex(size_t i) {
        // Appended piece by piece: "[" + std::to_string(i) trips a false
        // -Wrestrict inside g++ 12's string code in optimised builds.
        std::string part(1, '[');
        part += std::to_string(i);
        part += ']';
        m_Path.push_back(std::move(part));
    }
    void Pop() { m_Path.pop_back(); }
    void Error(const std::string& what);
    const std::vector<std::string>& Errors() const { return m_Errors; }

    // A reference to an object by its path, resolved once the whole tree exists.
    struct PendingRef {
        std::string path;
        std::string jsonPath;
        std::function<std::string(GameObject*)> assign;  // returns an error text or ""
    };
    void AddPending(std::string path, std::function<std::string(GameObject*)> assign) {
        m_Pending.push_back({std::move(path), JsonPath(), std::move(assign)});
    }
    std::vector<PendingRef>& Pending() { return m_Pending; }
    void ErrorAt(const std::string& jsonPath, const std::string& what);

private:
    std::string m_File;
    std::vector<std::string> m_Path;
    std::vector<std::string> m_Errors;
    std::vector<PendingRef> m_Pending;
};

struct ScopedPath {
    ReadContext& c;
    ScopedPath(ReadContext& ctx, const std::string& key) : c(ctx) { c.Push(key); }
    ScopedPath(ReadContext& ctx, size_t i) : c(ctx) { c.PushIndex(i); }
    ~ScopedPath() { c.Pop(); }
};

std::string JsonTypeName(const nlohmann::json& j);

bool ReadValue(const nlohmann::json& j, bool& out, ReadContext& c);
bool ReadValue(const nlohmann::json& j, int32_t& out, ReadContext& c);
bool ReadValue(const nlohmann::json& j, int64_t& out, ReadContext& c);
bool ReadValue(const nlohmann::json& j, float& out, ReadContext& c);
bool ReadValue(const nlohmann::json& j, double& out, ReadContext& c);
bool ReadValue(const nlohmann::json& j, std::string& out, ReadContext& c);
bool ReadValue(const nlohmann::json& j, Vector2& out, ReadContext& c);
bool ReadValue(const nlohmann::json& j, Vector3& out, ReadContext& c);
// [x, y, z] Euler degrees or [x, y, z, w].
bool ReadValue(const nlohmann::json& j, Quaternion& out, ReadContext& c);

template <class T>
class FieldList;

template <class T>
concept Reflected = requires(FieldList<T>& f) { T::Reflect(f); };

template <class T>
bool ReadValue(const nlohmann::json& j, std::vector<T>& out, ReadContext& c);
template <class T>
bool ReadValue(const nlohmann::json& j, Ref<T>& out, ReadContext& c);
template <Reflected T>
bool ReadValue(const nlohmann::json& j, T& out, ReadContext& c);
template <class T>
    requires std::is_enum_v<T>
bool ReadValue(const nlohmann::json& j, T& out, ReadContext& c) {
    int32_t v = 0;
    if (!ReadValue(j, v, c)) return false;
    out = static_cast<T>(v);
    return true;
}

template <class T>
class FieldList {
public:
    using Reader = std::function<bool(T&, const nlohmann::json&, ReadContext&)>;
    struct Entry {
        std::string name;
        Reader read;
    };
    template <class M>
    FieldList& operator()(const char* name, M T::*member) {
        m_Entries.push_back({name, [member](T& obj, const nlohmann::json& j, ReadContext& c) {
                                 return ReadValue(j, obj.*member, c);
                             }});
        return *this;
    }
    // A field read through code (for values that need conversion).
    FieldList& Custom(const char* name, Reader r) {
        m_Entries.push_back({name, std::move(r)});
        return *this;
    }
    // Fields of a base class, listed first.
    template <class Base>
    FieldList& Inherit() {
        FieldList<Base> b;
        Base::Reflect(b);
        for (auto& e : b.Entries())
            m_Entries.push_back({e.name, [r = e.read](T& obj, const nlohmann::json& j, ReadContext& c) {
                                     return r(static_cast<Base&>(obj), j, c);
                                 }});
        return *this;
    }
    const std::vector<Entry>& Entries() const { return m_Entries; }
    const Entry* Find(const std::string& name) const {
        for (auto& e : m_Entries)
            if (e.name == name) return &e;
        return nullptr;
    }

private:
    std::vector<Entry> m_Entries;
};

template <class T>
const FieldList<T>& FieldsOf() {
    static const FieldList<T> f = [] {
        FieldList<T> l;
        T::Reflect(l);
        return l;
    }();
    return f;
}

// Reads the members of `j` into `out`; `skip` names members the caller handles.
template <class T>
bool ReadFields(const nlohmann::json& j, T& out, ReadContext& c, const char* typeName,
                std::initializer_list<const char*> skip = {}) {
    if (!j.is_object()) {
        c.Error(std::string("expected an object (") + typeName + "), got " + JsonTypeName(j));
        return false;
    }
    const auto& fields = FieldsOf<T>();
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool skipped = false;
        for (const char* s : skip)
            if (it.key() == s) skipped = true;
        if (skipped) continue;
        ScopedPath sp(c, it.key());
        const auto* e = fields.Find(it.key());
        if (!e) {
            c.Error(std::string("unknown field of ") + typeName);
            ok = false;
            continue;
        }
        ok = e->read(out, it.value(), c) && ok;
    }
    if constexpr (requires { out.OnLoaded(); }) out.OnLoaded();
    return ok;
}

template <Reflected T>
bool ReadValue(const nlohmann::json& j, T& out, ReadContext& c) {
    return ReadFields(j, out, c, "record");
}

template <class T>
bool ReadValue(const nlohmann::json& j, std::vector<T>& out, ReadContext& c) {
    if (!j.is_array()) {
        c.Error("expected an array, got " + JsonTypeName(j));
        return false;
    }
    out.clear();
    out.resize(j.size());
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
        ScopedPath sp(c, i);
        ok = ReadValue(j[i], out[i], c) && ok;
    }
    return ok;
}

// Readable name of a C++ type for messages.
std::string DemangledName(const char* mangled);

// Longest object path a reference may name.
inline constexpr size_t kMaxObjectPath = 512;
// Names joined by '/', none empty, no control characters, at most kMaxObjectPath long.
bool IsObjectPath(const std::string& path);

template <class T>
bool ReadValue(const nlohmann::json& j, Ref<T>& out, ReadContext& c) {
    if (j.is_null()) {
        out.Reset();
        return true;
    }
    if (!j.is_string()) {
        c.Error("expected an object path (string) or null, got " + JsonTypeName(j));
        return false;
    }
    if (!IsObjectPath(j.get_ref<const std::string&>())) {
        c.Error("expected an object path of names joined by '/' (at most " + std::to_string(kMaxObjectPath) +
                " characters), got \"" + j.get_ref<const std::string&>().substr(0, 60) + "\"");
        return false;
    }
    Ref<T>* target = &out;
    c.AddPending(j.get<std::string>(), [target](GameObject* go) -> std::string {
        if constexpr (std::is_same_v<T, GameObject>) {
            *target = Ref<GameObject>(go);
            return "";
        } else {
            T* comp = go->template GetComponent<T>();
            if (!comp) return "the object has no " + DemangledName(typeid(T).name()) + " component";
            *target = Ref<T>(comp);
            return "";
        }
    });
    return true;
}

}  // namespace sk
