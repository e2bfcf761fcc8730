/*
 * Looks up component types by content name and by C++ type, in one registry built on the first
 * call to Instance. Find returns a pointer into the map, which stays valid as more names are
 * registered.
 */
#include "engine/core/ComponentRegistry.h"

#include <cxxabi.h>

#include <cstdlib>

namespace sk {

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry r;
    return r;
}

const ComponentRegistry::Entry* ComponentRegistry::Find(const std::string& name) const {
    auto it = m_ByName.find(name);
    return it == m_ByName.end() ? nullptr : &it->second;
}

std::string ComponentRegistry::NameOf(const Component& c) const {
    // Component is polymorphic, so typeid of the reference gives the object's actual class.
    auto it = m_Names.find(std::type_index(typeid(c)));
    if (it != m_Names.end()) return it->second;
    return DemangledName(typeid(c).name());
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : m_ByName) out.push_back(k);
    return out;
}

std::string DemangledName(const char* mangled) {
    int status = 0;
    char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = (status == 0 && d) ? d : mangled;
    // __cxa_demangle allocates its result with malloc; on failure the pointer is null, which free
    // accepts.
    std::free(d);
    // Game readers want the class name, not its namespaces.
    size_t colon = out.rfind("::");
    // Template names stay whole, since the last "::" may sit inside the arguments: "sk::A<sk::B>"
    // would be cut to "B>".
    if (colon != std::string::npos && out.find('<') == std::string::npos) out = out.substr(colon + 2);
    return out;
}

}  // namespace sk
