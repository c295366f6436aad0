#pragma once

#include <cstdint>
#include <string>

// A workflow database whose steps name their predecessors as the program reads them
// (agent!task!number, several joined by "|"), so an import builds real step graphs: a chain of ten
// steps per case, every third step also joined from the step two before it.
namespace stepdb {

inline constexpr const char* kFile = "steps.nsf";
inline constexpr const char* kView = "Vorgaenge";
inline constexpr int kSteps = 10;

// Makes the data directory: the runtime's settings file and kFile with `documents` cases. Starts and
// ends the runtime; false with *error set on failure.
bool Build(const std::string& dataDir, uint32_t documents, std::string* error);

} // namespace stepdb
