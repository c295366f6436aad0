// Internals shared by the object, formula and rich-text families.
#pragma once

#include "internal.h"

namespace nrt {

// Kinds of our own objects behind handles, numbered apart from the core's.
constexpr Kind kKindComputation = static_cast<Kind>(0x40);
constexpr Kind kKindComposition = static_cast<Kind>(0x41);

// A memory handle holding a copy of the bytes; 0 when the table is full.
NRT_HANDLE new_block(const std::vector<uint8_t>& bytes);

// The item an item block id names, when it belongs to the note.
Item* item_of_note(NRT_HANDLE note, NRT_HANDLE item);

// Called after a note's update committed: frees the objects of attachments deleted from it.
void objects_note_updated(NRT_HANDLE note);

// Texts of the statuses of these families; nullptr for others.
const char* family_status_text(NRT_STATUS code);

} // namespace nrt
