// File attachments of the open note: attach, extract, delete by name, list.
#include "attachments.h"

#include <string>

using namespace brl;

namespace {

constexpr const char kFileItem[] = NRT_ITEM_FILE;
// The runtime takes item names with an explicit length, so the terminating NUL is not counted.
constexpr uint16_t kFileItemLength = sizeof kFileItem - 1;

// NoFiles means that the first lookup already gave no record, NotFound that the walk passed the
// last item without a match. They are kept apart because DeleteAttachment answers BRL_TRUE for the
// first and BRL_FALSE for the second.
enum class Found { Match, NoFiles, NotFound, NonFile, Failed };

// The item may be used only when found is Match; after other outcomes it is merely where the walk
// stopped. The status is what reportSearch passes on.
struct Search {
    Found found = Found::Failed;
    NRT_HANDLE item = 0;
    NRT_STATUS status = NRT_OK;
};

// The attachment of that name (compared without regard to case), walking the "$FILE" items in order.
Search findAttachment(NRT_HANDLE note, std::string_view name) {
    Search r;
    FileRecord file;
    NRT_STATUS status = firstFile(note, r.item, file);
    if (status != NRT_OK) {
        r.found = Found::NoFiles;
        r.status = status;
        return r;
    }
    for (;;) {
        // The walk ends at the first item that holds no file object, so items after it are not
        // compared.
        if (!file.isFile) {
            r.found = Found::NonFile;
            // An intact object of another kind has no runtime error to report, so NRT_OK goes
            // along with NonFile. Callers must therefore judge by found and not by the status.
            r.status = file.damaged ? NRT_STATUS{NRT_ERR_NOT_A_FILE} : NRT_STATUS{NRT_OK};
            return r;
        }
        if (equalsNoCase(file.name, name)) {
            r.found = Found::Match;
            return r;
        }
        status = nextFile(note, r.item, file);
        if (status != NRT_OK) {
            // The mask leaves the bare error code for the comparison. Running out of items is the
            // ordinary end of the walk; other codes are real failures.
            r.found = (status & kCodeMask) == NRT_ERR_ITEM_NOT_FOUND ? Found::NotFound : Found::Failed;
            r.status = status;
            return r;
        }
    }
}

// Reports a search that found nothing; the answer DeleteAttachment gives on a note without files.
bool reportSearch(TaskState& s, const Search& r, const char* name, const char* caption) {
    switch (r.found) {
    case Found::NoFiles:
    case Found::NotFound:
        fail(s, r.status, 1022, caption, {arg(name)});
        return false;
    case Found::NonFile:
        fail(s, r.status, 1023, caption, {arg(name)});
        return false;
    case Found::Failed:
        fail(s, r.status, 1024, caption, {arg(name)});
        return false;
    case Found::Match:
        break;
    }
    return true;
}

} // namespace

namespace brl {

// A damaged value still returns NRT_OK, because only a failed lock is an error here. Callers have
// to test isFile before they use the name, size or object id.
NRT_STATUS readFileRecord(NRT_HANDLE valueBlock, uint32_t valueLength, FileRecord& out) {
    // Callers reuse one record for the whole walk, so it is reset first and nothing of the
    // previous item shows through.
    out = FileRecord{};
    const auto* v = static_cast<const uint8_t*>(nrt_mem_lock(valueBlock));
    if (v == nullptr) return NRT_ERR_INVALID_HANDLE;
    // Every field is checked against the value's length before it is read.
    if (valueLength < NRT_FILE_AT_NAME || load16(v) != NRT_TYPE_OBJECT) {
        out.damaged = true;
    } else {
        out.objectId = load32(v + NRT_FILE_AT_OBJECT_ID);
        out.size = load32(v + NRT_FILE_AT_SIZE);
        const uint16_t nameLength = load16(v + NRT_FILE_AT_NAME_LENGTH);
        // The subtraction cannot wrap, as the value is known to reach at least NRT_FILE_AT_NAME.
        // With 10 bytes left after the fixed fields, a stated name length of 10 passes and 11
        // marks the record as damaged.
        if (nameLength > valueLength - NRT_FILE_AT_NAME) {
            out.damaged = true;
        } else {
            out.isFile = load16(v + NRT_FILE_AT_OBJECT_TYPE) == NRT_OBJECT_FILE;
            // The stored name has a length and no terminating NUL to rely on, so it is copied by
            // length. The copy must be made before the block is unlocked.
            out.name.assign(reinterpret_cast<const char*>(v + NRT_FILE_AT_NAME), nameLength);
        }
    }
    nrt_mem_unlock(valueBlock);
    return NRT_OK;
}

NRT_STATUS firstFile(NRT_HANDLE note, NRT_HANDLE& item, FileRecord& out) {
    uint16_t type = 0;
    NRT_HANDLE block = 0;
    uint32_t length = 0;
    const NRT_STATUS status = nrt_item_info(note, kFileItem, kFileItemLength, &item, &type, &block, &length);
    if (status != NRT_OK) return status;
    return readFileRecord(block, length, out);
}

NRT_STATUS nextFile(NRT_HANDLE note, NRT_HANDLE& item, FileRecord& out) {
    uint16_t type = 0;
    NRT_HANDLE block = 0;
    uint32_t length = 0;
    // The successor goes into its own variable, so the caller's item moves on only when the lookup
    // succeeded.
    NRT_HANDLE next = 0;
    const NRT_STATUS status =
        nrt_item_info_next(note, item, kFileItem, kFileItemLength, &next, &type, &block, &length);
    if (status != NRT_OK) return status;
    item = next;
    return readFileRecord(block, length, out);
}

} // namespace brl

BRL_EXPORT BRL_BOOL AttachFile(const char* path, int32_t mode) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    if (!needNote(*s, area, "AttachFile")) return kFalse;
    const std::string file = toRuntime(arg(path));
    const NRT_STATUS status =
        nrt_attach_file(area.note, kFileItem, kFileItemLength, file.c_str(), file.c_str(), mode != 0 ? 1 : 0);
    if (status != NRT_OK) {
        fail(*s, status, 1021, "AttachFile", {arg(path)});
        return kFalse;
    }
    return kTrue;
}

BRL_EXPORT BRL_BOOL DetachFile(const char* name, const char* destination) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    if (!needNote(*s, area, "DetachFile")) return kFalse;
    const Search r = findAttachment(area.note, toRuntime(arg(name)));
    // From here on r.item is a matching attachment; every other outcome has been reported and has
    // left the function.
    if (!reportSearch(*s, r, name, "DetachFile")) return kFalse;
    const std::string path = toRuntime(arg(destination));
    const NRT_STATUS status = nrt_attachment_extract(area.note, r.item, path.c_str(), nullptr);
    if (status != NRT_OK) {
        fail(*s, status, 1025, "DetachFile", {arg(name)});
        return kFalse;
    }
    return kTrue;
}

BRL_EXPORT BRL_BOOL DeleteAttachment(const char* name) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    if (!needNote(*s, area, "DeleteAttachment")) return kFalse;
    const Search r = findAttachment(area.note, toRuntime(arg(name)));
    // On a note without attachments the status is set although the answer is BRL_TRUE, so
    // ErrorNumber can be non-zero after a successful call.
    if (!reportSearch(*s, r, name, "DeleteAttachment")) return boolResult(r.found == Found::NoFiles);
    const NRT_STATUS status = nrt_attachment_delete(area.note, r.item);
    if (status != NRT_OK) {
        fail(*s, status, 1026, "DeleteAttachment", {arg(name)});
        return kFalse;
    }
    return kTrue;
}

BRL_EXPORT const char* GetAttachmentList(void) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    WorkArea& area = s->area();
    if (!needNote(*s, area, "GetAttachmentList")) return emptyText();
    s->result.clear();
    NRT_HANDLE item = 0;
    FileRecord file;
    NRT_STATUS status = firstFile(area.note, item, file);
    if (status != NRT_OK) {
        fail(*s, status, 1027, "GetAttachmentList");
        return emptyText();
    }
    for (;;) {
        // A record that is no file ends the list with a status, but the entries gathered so far
        // are still returned. A caller that needs the full list must look at the status too.
        if (!file.isFile) {
            fail(*s, file.damaged ? NRT_STATUS{NRT_ERR_NOT_A_FILE} : NRT_STATUS{NRT_OK}, 1023,
                 "GetAttachmentList");
            break;
        }
        // A file "a.txt" of 120 bytes adds "a.txt;120;".
        s->result += file.name;
        s->result += ';';
        s->result += std::to_string(file.size);
        s->result += ';';
        status = nextFile(area.note, item, file);
        // The end of the items is tested before other failures, so a complete list leaves no error
        // behind.
        if ((status & kCodeMask) == NRT_ERR_ITEM_NOT_FOUND) break;
        if (status != NRT_OK) {
            fail(*s, status, 1024, "GetAttachmentList");
            break;
        }
    }
    return textResult(*s, s->result);
}
