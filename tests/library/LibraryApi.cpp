/*
 * Loads the library once, on the first call, and looks up an entry point's address by name with
 * dlsym. Found and missing names are both remembered, so a failed load or a missing name is
 * reported just once.
 */
#include "LibraryApi.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <map>

namespace libtest {

void* entryPoint(const char* name) {
    static void* handle = [] {
        void* h = dlopen(BRELLIN32_PATH, RTLD_NOW | RTLD_LOCAL);
        if (h == nullptr) ADD_FAILURE() << "dlopen " << BRELLIN32_PATH << ": " << dlerror();
        return h;
    }();
    static std::map<std::string, void*> resolved;
    if (handle == nullptr) return nullptr;
    auto it = resolved.find(name);
    if (it != resolved.end()) return it->second;
    void* address = dlsym(handle, name);
    if (address == nullptr) ADD_FAILURE() << "entry point " << name << " is not exported";
    resolved.emplace(name, address);
    return address;
}

} // namespace libtest
