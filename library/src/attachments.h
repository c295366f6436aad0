// The "$FILE" items of a note, shared by the attachment, rich-text copy and deletion families.
#pragma once

#include "state.h"

namespace brl {

// What a "$FILE" item's value tells.
struct FileRecord {
    bool isFile = false;  // a file object (other objects are no files)
    bool damaged = false; // too short for its fields
    uint32_t objectId = 0;
    uint32_t size = 0;
    std::string name;
};

// Reads the record of a value block (the value with its type).
NRT_STATUS readFileRecord(NRT_HANDLE valueBlock, uint32_t valueLength, FileRecord& out);
// The first / next "$FILE" item of the note and its record; the runtime's status when there is none.
NRT_STATUS firstFile(NRT_HANDLE note, NRT_HANDLE& item, FileRecord& out);
NRT_STATUS nextFile(NRT_HANDLE note, NRT_HANDLE& item, FileRecord& out);

} // namespace brl
