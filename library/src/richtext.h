// Rich-text fields: the attachments they refer to, and deleting a field with them.
#pragma once

#include "state.h"

#include <string>
#include <vector>

namespace brl {

// The attachment name a record refers to (NRT_SIG_ATTACHMENT, or NRT_SIG_OBJECT_REF of a file);
// false for other records.
bool attachmentNameOf(const void* record, uint32_t length, std::string& name);

// Appends the names of the attachments the field's records refer to. A damaged record gives its status.
NRT_STATUS collectAttachmentNames(NRT_HANDLE note, const std::string& field, std::vector<std::string>& names);

// Deletes every item of the field, then the "$FILE" items it referred to that no other rich-text field
// of the note still refers to. NRT_OK when the field is missing.
NRT_STATUS deleteRichTextField(NRT_HANDLE note, const std::string& field);

} // namespace brl
