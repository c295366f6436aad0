// The access library as the program reaches it: loaded with dlopen from its
// absolute path, each entry point resolved by its exact name with dlsym.
#pragma once

#include "brellin32.h"

#include <string>

namespace libtest {

// The address of an entry point; a failed test and nullptr when it is missing.
void* entryPoint(const char* name);

template <class Function> Function entry(const char* name) {
    return reinterpret_cast<Function>(entryPoint(name));
}

// Copies a text result at once, as the program does; "(null)" stands for no string.
inline std::string text(const char* result) {
    return result != nullptr ? std::string(result) : "(null)";
}

} // namespace libtest

// BRL(Name) is the entry point Name, typed as the header declares it.
#define BRL(name) (::libtest::entry<decltype(&::name)>(#name))
