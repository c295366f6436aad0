// Internals shared by the object, formula and rich-text families.
#pragma once

#include "internal.h"

namespace nrt {

// Kinds of our own objects behind handles, numbered apart from the core's.
constexpr Kind kKindComputation = static_cast<Kind>(0x40);
constexpr Kind kKindComposition = static_cast<Kind>(0x41);

// A memory handle holding a copy of the bytes; 0 when the table is full.
NRT_HANDLE new_block(const std::vector<uint8_t>& bytes);

// True for two handles of one database file: they share its objects.
bool same_file(const Database& a, const Database& b);

// When the value names an object of src and dst is another file, copies the object's bytes into dst
// and rewrites the value to name the copy. Runs inside dst's write transaction, so a failed copy
// leaves no bytes behind.
NRT_STATUS carry_object(Database& src, Database& dst, Bytes& value);

// carry_object in a transaction of its own, for a value copied onto an open note; the new object's id
// (0: none) into *carried, for drop_carried_object to free should the value not reach the note.
NRT_STATUS carry_object_alone(Database& src, Database& dst, std::vector<uint8_t>& value, uint32_t* carried);
void drop_carried_object(Database& d, uint32_t id);

// The item an item block id names, when it belongs to the note.
Item* item_of_note(NRT_HANDLE note, NRT_HANDLE item);

// Called after a note's update committed: frees the objects of attachments deleted from it.
void objects_note_updated(NRT_HANDLE note);

// Texts of the statuses of these families; nullptr for others.
const char* family_status_text(NRT_STATUS code);

} // namespace nrt
