#include "render/SystemLibraries.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>
#endif

namespace sk::render {

void KeepSystemLibrariesLoaded() {
#if defined(__SANITIZE_ADDRESS__)
    // Names first: opening libraries while the loader walks its list could
    // wait on the loader's own lock.
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) -> int {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
            return 0;
        },
        &names);
    // RTLD_NOLOAD only finds what is loaded already; RTLD_NODELETE marks it to
    // stay; the handle's own reference is given back at once.
    for (const std::string& name : names)
        if (void* h = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(h);
#endif
}

}  // namespace sk::render
