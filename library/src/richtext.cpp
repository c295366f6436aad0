// Rich-text fields: read as plain text, write from text, delete with their attachments.
#include "richtext.h"

#include "attachments.h"

#include <algorithm>

using namespace brl;

namespace {

// Turns rich-text items into plain text and back, and deletes a field together with the files only
// it refers to. A deletion first collects the file names in the field, then those in the note's
// other rich-text items, removes the field's items, and last deletes the files that no other field
// names. Both collectors skip a value's two leading bytes and leave the reading of a record to
// attachmentNameOf. In all these walks the runtime's "item not found" code, compared under
// kCodeMask, is the normal end and not a failure.
constexpr uint32_t kReadCapacity = 60000;
constexpr uint32_t kTextOptions = 0x0A000001;
constexpr char kLineDelimiter[] = "\r\n";

// Compares file names exactly, case included, whereas field names are matched without regard to
// case.
bool contains(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The names every other rich-text item of the note refers to.
NRT_STATUS namesOutside(NRT_HANDLE note, const std::string& field, std::vector<std::string>& names) {
    // The callbacks capture nothing, so the field name and the output list travel through the void
    // pointer.
    struct Scan {
        const std::string* field;
        std::vector<std::string>* names;
    } scan{&field, &names};
    const auto visit = [](void* param, const char* name, uint16_t nameLength, uint16_t, uint16_t valueType,
                          const void* value, uint32_t valueLength) -> NRT_STATUS {
        auto& sc = *static_cast<Scan*>(param);
        // The two leading bytes are skipped below; a shorter value would make the remaining length
        // wrap around.
        if (valueType != NRT_TYPE_RICH_TEXT || valueLength < 2) return NRT_OK;
        // The field may consist of several items, and each is left out here; otherwise its own
        // files would all count as used elsewhere.
        if (equalsNoCase(std::string_view(name, nameLength), *sc.field)) return NRT_OK;
        const auto collect = [](const void* record, uint16_t, uint32_t length, void* context) -> NRT_STATUS {
            std::string found;
            if (attachmentNameOf(record, length, found))
                static_cast<std::vector<std::string>*>(context)->push_back(found);
            return NRT_OK;
        };
        // A damaged field elsewhere keeps every attachment: nothing it may name is deleted.
        if (nrt_richtext_enumerate(static_cast<const uint8_t*>(value) + 2, valueLength - 2, collect,
                                   sc.names))
            return NRT_ERR_BAD_RICHTEXT;
        return NRT_OK;
    };
    return nrt_item_scan(note, visit, &scan);
}

} // namespace

namespace brl {

// True only for a record that refers to a file. For other records name is left unchanged, so
// callers can pass every record through it.
bool attachmentNameOf(const void* record, uint32_t length, std::string& name) {
    uint16_t kind = 0;
    const char* text = nullptr;
    uint16_t textLength = 0;
    if (nrt_record_attachment_name(record, length, &kind, &text, &textLength) != NRT_OK) return false;
    if (kind != NRT_OBJECT_REF_FILE) return false;
    name.assign(text, textLength);
    return true;
}

NRT_STATUS collectAttachmentNames(NRT_HANDLE note, const std::string& field,
                                  std::vector<std::string>& names) {
    // The runtime takes 16-bit name lengths, and a cut length would address a different field.
    if (!fits16(field.size())) return NRT_ERR_VALUE_TOO_LARGE;
    const auto nameLength = static_cast<uint16_t>(field.size());
    NRT_HANDLE item = 0;
    uint16_t type = 0;
    NRT_HANDLE block = 0;
    uint32_t length = 0;
    NRT_STATUS status = nrt_item_info(note, field.c_str(), nameLength, &item, &type, &block, &length);
    // A field can be made up of several items of the same name, so the walk goes on until no
    // further one is found. Names are added as met, duplicates included.
    while (status == NRT_OK) {
        if (type == NRT_TYPE_RICH_TEXT && length >= 2) {
            const auto* value = static_cast<const uint8_t*>(nrt_mem_lock(block));
            if (value == nullptr) return NRT_ERR_INVALID_HANDLE;
            const auto collect = [](const void* record, uint16_t, uint32_t recordLength,
                                    void* context) -> NRT_STATUS {
                std::string found;
                if (attachmentNameOf(record, recordLength, found))
                    static_cast<std::vector<std::string>*>(context)->push_back(found);
                return NRT_OK;
            };
            status = nrt_richtext_enumerate(value + 2, length - 2, collect, &names);
            // Unlocked before the status is looked at, so a damaged item doesn't leave its block
            // locked.
            nrt_mem_unlock(block);
            if (status != NRT_OK) return status;
        }
        // A separate variable, because the call still needs the present item as its starting
        // point.
        NRT_HANDLE next = 0;
        status = nrt_item_info_next(note, item, field.c_str(), nameLength, &next, &type, &block, &length);
        item = next;
    }
    // Reached after the last item and also when the field doesn't exist; both count as success,
    // the latter with no names.
    return (status & kCodeMask) == NRT_ERR_ITEM_NOT_FOUND ? NRT_STATUS{NRT_OK} : status;
}

NRT_STATUS deleteRichTextField(NRT_HANDLE note, const std::string& field) {
    std::vector<std::string> names;
    // The names have to be read first: once the items are gone, nothing tells which files the
    // field showed.
    if (NRT_STATUS status = collectAttachmentNames(note, field, names)) return status;
    std::vector<std::string> keep;
    // Attachments another field still shows stay with the note.
    if (!names.empty())
        if (NRT_STATUS status = namesOutside(note, field, keep)) return status;
    // The cast loses nothing, as collectAttachmentNames has already refused longer names.
    const auto nameLength = static_cast<uint16_t>(field.size());
    NRT_STATUS status = NRT_OK;
    // One call doesn't have to remove every item of the name, so it repeats until none is found. A
    // field that never existed ends the loop at once.
    while ((status = nrt_item_delete(note, field.c_str(), nameLength)) == NRT_OK) {
    }
    if ((status & kCodeMask) != NRT_ERR_ITEM_NOT_FOUND) return status;
    // The field's items are already gone here, so an error from now on leaves the note with the
    // field deleted and some files still attached.
    for (const std::string& name : names) {
        if (contains(keep, name)) continue;
        // Deleting changes the items, so every name starts a fresh walk.
        NRT_HANDLE item = 0;
        FileRecord file;
        status = firstFile(note, item, file);
        // Stops at the file with this name or when the status changes; the tests below tell which.
        while (status == NRT_OK && !(file.isFile && file.name == name))
            status = nextFile(note, item, file);
        // The field may name a file the note doesn't have, or name one twice whose only file went
        // on the first pass. Neither stops the deletion.
        if ((status & kCodeMask) == NRT_ERR_ITEM_NOT_FOUND) continue;
        if (status != NRT_OK) return status;
        // Through the attachment call, so the object goes with its item.
        if (NRT_STATUS deleted = nrt_attachment_delete(note, item)) return deleted;
    }
    return NRT_OK;
}

} // namespace brl

BRL_EXPORT const char* GetRichTextField(const char* name) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    WorkArea& area = s->area();
    if (!needNote(*s, area, "GetRichTextField")) return emptyText();
    const std::string item = toRuntime(arg(name));
    std::string text(kReadCapacity, '\0');
    uint32_t length = 0;
    uint32_t full = 0;
    NRT_STATUS status = nrt_richtext_get_text(area.note, item.c_str(), text.data(),
                                              static_cast<uint32_t>(text.size()), 0, &length, &full);
    // A field longer than the first read comes whole with a second one.
    if (status == NRT_OK && full > length) {
        // Sized from the full length the first read reported: a text of 70000 bytes gets a buffer
        // of 70001.
        text.assign(static_cast<std::size_t>(full) + 1, '\0');
        status = nrt_richtext_get_text(area.note, item.c_str(), text.data(),
                                       static_cast<uint32_t>(text.size()), 0, &length, &full);
    }
    if (status != NRT_OK) {
        // A missing field is reported with the library's own status in place of the runtime's.
        const bool missing = (status & kCodeMask) == NRT_ERR_ITEM_NOT_FOUND;
        fail(*s, missing ? NRT_STATUS{StatusItemNotFound} : status, 1063, "GetRichTextField", {arg(name)});
        return emptyText();
    }
    // Cuts the zero bytes left over from the oversized buffer.
    text.resize(length);
    s->result = std::move(text);
    return textResult(*s, s->result);
}

// Appends an item and removes none, so earlier items of the same name stay in the note.
BRL_EXPORT BRL_BOOL SetRichTextField(const char* name, const char* text) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    if (!needNote(*s, area, "SetRichTextField")) return kFalse;
    const std::string item = toRuntime(arg(name));
    const std::string value = toRuntime(arg(text));
    // Checked before the conversion, so this exit has no memory to give back.
    if (!fits16(item.size())) {
        fail(*s, NRT_ERR_VALUE_TOO_LARGE, 1062, "SetRichTextField", {arg(name)});
        return kFalse;
    }
    // Converted in memory: no helper item in the note can clash with a field of the caller's.
    NRT_HANDLE converted = 0;
    uint32_t length = 0;
    // The delimiter length leaves out the terminating zero: sizeof is 3, so 2 is passed.
    NRT_STATUS status = nrt_text_to_richtext(value.data(), static_cast<uint32_t>(value.size()), kTextOptions,
                                             kLineDelimiter, sizeof kLineDelimiter - 1, &converted, &length);
    if (status != NRT_OK) {
        fail(*s, status, 1061, "SetRichTextField");
        return kFalse;
    }
    const auto* bytes = static_cast<const uint8_t*>(nrt_mem_lock(converted));
    // The first two bytes are skipped because the append call takes the type as an argument; a
    // result shorter than that is refused.
    status = bytes == nullptr || length < 2
                 ? NRT_STATUS{NRT_ERR_INVALID_HANDLE}
                 : nrt_item_append(area.note, 0, item.c_str(), static_cast<uint16_t>(item.size()),
                                   NRT_TYPE_RICH_TEXT, bytes + 2, length - 2);
    if (bytes != nullptr) nrt_mem_unlock(converted);
    // Freed before the status check, so success and failure both release the converted text.
    nrt_mem_free(converted);
    if (status != NRT_OK) {
        fail(*s, status, 1062, "SetRichTextField", {arg(name)});
        return kFalse;
    }
    return kTrue;
}

BRL_EXPORT BRL_BOOL RichTextFieldDelete(const char* name) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    if (!needNote(*s, area, "RichtextFieldDelete")) return kFalse;
    const std::string item = toRuntime(arg(name));
    // Takes the field's files along unless another rich-text field names them. Nothing is undone
    // on failure, so the note may be left partly changed.
    const NRT_STATUS status = deleteRichTextField(area.note, item);
    if (status != NRT_OK) {
        fail(*s, status, 1057, "RichtextFieldDelete", {arg(name)});
        return kFalse;
    }
    return kTrue;
}
