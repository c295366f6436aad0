// Copying a rich-text field with the attachments it refers to, through a temporary file.
//
// The file holds a 16-bit item count, then per item [u16 type][u16 flags][u16 name length]
// [u16 value length][name][value] and, for objects, [u32 size][bytes]. Links of the source's table
// form are rewritten inline on the way, so the copy no longer needs the source note's "$Links".
#include "attachments.h"
#include "richtext.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <unistd.h>

using namespace brl;

namespace {

// Both phases move an object in steps of this many bytes, and phase2 sizes its buffer by it. An
// object of 100000 bytes travels as 45000, 45000 and 10000.
constexpr uint32_t kPiece = 45000;
// How much longer an inline link is than its table form. The first 8 bytes give way to a 4-byte
// header, the table entry and 2 closing bytes, so the growth is the entry size minus 2. The value
// 38 therefore belongs to entries of 40 bytes, and the two must change together.
constexpr uint16_t kLinkGrowth = 38;
// Follows a record of odd length so that the next one starts at an even offset. The record's own
// length does not count it.
constexpr uint8_t kPad = '0';

// The process's temporary file, removed on every path out of the copy.
class TempFile {
  public:
    TempFile() {
        std::error_code ec;
        std::string path = (std::filesystem::temp_directory_path(ec) / "brellin32-copy-XXXXXX").string();
        if (ec) return;
        const int fd = ::mkstemp(path.data());
        if (fd < 0) return;
        // Set only once mkstemp has made the file, so the destructor can't unlink a name that this
        // object did not create. If fdopen fails the path stays set, and the empty file is still
        // removed.
        path_ = path;
        file_ = ::fdopen(fd, "w+b");
        if (file_ == nullptr) ::close(fd);
    }
    ~TempFile() {
        // fclose also closes the descriptor that fdopen took over, so there is no separate close
        // here.
        if (file_ != nullptr) std::fclose(file_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    // A copy would close the same stream and unlink the same path a second time.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool ok() const { return file_ != nullptr; }
    // The test for zero comes first because an empty vector may hand over a null pointer.
    bool write(const void* data, std::size_t n) { return n == 0 || std::fwrite(data, 1, n, file_) == n; }
    // Numbers go out in the machine's own byte order, which is enough because the same process
    // reads them back.
    bool write16(uint16_t v) { return write(&v, sizeof v); }
    bool write32(uint32_t v) { return write(&v, sizeof v); }
    // False on a short read: the file ends before what its headers announce.
    bool read(void* data, std::size_t n) { return n == 0 || std::fread(data, 1, n, file_) == n; }
    // The stream is open for both reading and writing, and C requires a flush or a seek before a
    // read may follow a write.
    bool rewind() { return std::fseek(file_, 0, SEEK_SET) == 0; }
    bool flush() { return std::fflush(file_) == 0; }

  private:
    std::string path_;
    std::FILE* file_ = nullptr;
};

// What the record callbacks work on during one copy; they refuse to run outside it.
struct CopyRun {
    bool active = false;
    // Link records in the item being written. writeFieldItem sets it back to zero for each item,
    // and zero means the value can go out unchanged.
    uint32_t links = 0;
    // Gathered over all items of the field, not per item. The same name may occur more than once,
    // which does no harm because the list is only searched.
    std::vector<std::string> names;
    // Borrowed from the block that phase1 keeps locked, so it is valid only until phase1 returns.
    const uint8_t* linkTable = nullptr; // the source's "$Links" entries
    uint16_t linkCount = 0;
    // Set only while the second enumeration of an item runs; the rewriting callback refuses to
    // work when it is null.
    std::vector<uint8_t>* out = nullptr; // the rewritten value
};
// Its address is also the context handed to the enumerations, and inRun recognises a genuine
// callback by it.
CopyRun g_run;

// Four bytes are the least that hold the signature and the length word at offset 2. That word must
// agree with the length passed in, so the callbacks can rely on either one.
bool inRun(const void* record, uint32_t length, void* context) {
    return g_run.active && context == &g_run && record != nullptr && length >= 4 &&
           load16(static_cast<const uint8_t*>(record) + 2) == length;
}

void putBytes(std::vector<uint8_t>& out, const void* p, std::size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
    putBytes(out, &v, sizeof v);
}

// Locks a value block for the life of the object.
class Locked {
  public:
    // When the lock gives null, get() passes that on for the caller to test, and the destructor
    // skips the unlock.
    explicit Locked(NRT_HANDLE h) : h_(h), p_(static_cast<const uint8_t*>(nrt_mem_lock(h))) {}
    ~Locked() {
        if (p_ != nullptr) nrt_mem_unlock(h_);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    const uint8_t* get() const { return p_; }

  private:
    NRT_HANDLE h_;
    const uint8_t* p_;
};

// Declared ahead because writeFieldItem passes them to the enumeration, while the exported
// functions they forward to come at the end.
NRT_STATUS trampoline(const void* record, uint16_t type, uint32_t length, void* context);
NRT_STATUS rewriteTrampoline(const void* record, uint16_t type, uint32_t length, void* context);

// Writes the name as well, but not the value: the caller must write exactly valueLength bytes
// straight after it, or every later item is read from the wrong place.
bool writeHeader(TempFile& f, uint16_t type, uint16_t flags, std::string_view name, std::size_t valueLength) {
    return f.write16(type) && f.write16(flags) && f.write16(static_cast<uint16_t>(name.size())) &&
           f.write16(static_cast<uint16_t>(valueLength)) && f.write(name.data(), name.size());
}

// One item's name, flags, type and value block as the runtime reports them.
struct QueriedItem {
    std::string name;
    uint16_t flags = 0;
    uint16_t type = 0;
    NRT_HANDLE block = 0;
    uint32_t length = 0;
};

NRT_STATUS queryItem(NRT_HANDLE item, QueriedItem& q) {
    // The buffer has the largest length a 16-bit count can ask for, so one call is enough; the
    // string then shrinks to the length reported, or to nothing on failure.
    q.name.assign(0xFFFF, '\0');
    uint16_t nameLength = 0;
    const NRT_STATUS status =
        nrt_item_query(item, q.name.data(), 0xFFFF, &nameLength, &q.flags, &q.type, &q.block, &q.length);
    q.name.resize(status == NRT_OK ? nameLength : 0);
    return status;
}

// Writes one item of the field, its links rewritten.
NRT_STATUS writeFieldItem(TempFile& f, NRT_HANDLE item) {
    QueriedItem q;
    NRT_STATUS status = queryItem(item, q);
    if (status != NRT_OK) return status;
    const uint16_t flags = q.flags;
    const uint16_t type = q.type;
    const NRT_HANDLE block = q.block;
    const uint32_t length = q.length;
    Locked value(block);
    // The block begins with two bytes that are not part of the value as stored in the file. The
    // length is tested before they are taken off, since the unsigned subtraction would otherwise
    // wrap round to a huge number.
    if (value.get() == nullptr || length < 2) return NRT_ERR_INVALID_HANDLE;
    const uint8_t* data = value.get() + 2;
    const uint32_t dataLength = length - 2;
    // The first pass writes nothing: it counts this item's links and collects attachment names.
    // Items of other types under the field's name skip it and are copied as they are.
    g_run.links = 0;
    if (type == NRT_TYPE_RICH_TEXT) {
        status = nrt_richtext_enumerate(data, dataLength, trampoline, &g_run);
        if (status != NRT_OK) return status;
    }
    const std::string_view itemName(q.name);
    if (g_run.links == 0) {
        if (!writeHeader(f, type, flags, itemName, dataLength) || !f.write(data, dataLength))
            return NRT_ERR_IO;
        return NRT_OK;
    }
    // Built in memory first, so the header tells the length the value really has.
    std::vector<uint8_t> rewritten;
    // Points at a local vector, so it is cleared right after the enumeration and before the status
    // is looked at; an early return can't leave it dangling.
    g_run.out = &rewritten;
    status = nrt_richtext_enumerate(data, dataLength, rewriteTrampoline, &g_run);
    g_run.out = nullptr;
    if (status != NRT_OK) return status;
    // The two leading bytes come back when the value is stored: 0xFFFD + 2 = 0xFFFF, the most 16
    // bits can hold.
    if (rewritten.size() > 0xFFFD) return NRT_ERR_VALUE_TOO_LARGE;
    if (!writeHeader(f, type, flags, itemName, rewritten.size()) ||
        !f.write(rewritten.data(), rewritten.size()))
        return NRT_ERR_IO;
    return NRT_OK;
}

// Writes a "$FILE" item and its object's bytes.
NRT_STATUS writeAttachment(TempFile& f, NRT_HANDLE db, NRT_HANDLE item, const FileRecord& file) {
    QueriedItem q;
    NRT_STATUS status = queryItem(item, q);
    if (status != NRT_OK) return status;
    const uint16_t flags = q.flags;
    const uint16_t type = q.type;
    const NRT_HANDLE block = q.block;
    const uint32_t length = q.length;
    {
        // The inner scope gives up the lock on the item's value before the object is read.
        Locked value(block);
        if (value.get() == nullptr || length < 2) return NRT_ERR_INVALID_HANDLE;
        if (!writeHeader(f, type, flags, std::string_view(q.name), length - 2) ||
            !f.write(value.get() + 2, length - 2))
            return NRT_ERR_IO;
    }
    uint32_t size = 0;
    status = nrt_object_size(db, file.objectId, &size);
    if (status != NRT_OK) return status;
    // phase2 reads in this same order: header, name, value, size, bytes. An empty object has just
    // the size word, as the loop below does not run.
    if (!f.write32(size)) return NRT_ERR_IO;
    for (uint32_t offset = 0; offset < size; offset += kPiece) {
        const uint32_t n = std::min(kPiece, size - offset);
        NRT_HANDLE piece = 0;
        status = nrt_object_read(db, file.objectId, offset, n, &piece);
        if (status != NRT_OK) return status;
        // Carries the outcome out of the inner scope, so that the piece is first unlocked, then
        // freed, and only then is a failure returned.
        bool written = false;
        {
            Locked bytes(piece);
            // A piece shorter than asked would leave the file shorter than its header says.
            written = bytes.get() != nullptr && nrt_mem_size(piece) == n && f.write(bytes.get(), n);
        }
        nrt_mem_free(piece);
        if (!written) return NRT_ERR_IO;
    }
    return NRT_OK;
}

NRT_STATUS phase1(TempFile& f, NRT_HANDLE db, NRT_HANDLE note, const std::string& field) {
    // Holds the place of the item count, which is known only at the end. If the field is missing
    // this zero stays, and phase2 then deletes the destination field and appends nothing.
    if (!f.write16(0)) return NRT_ERR_IO;
    if (!fits16(field.size())) return NRT_ERR_VALUE_TOO_LARGE;
    const auto fieldLength = static_cast<uint16_t>(field.size());
    uint32_t count = 0;
    NRT_HANDLE item = 0;
    NRT_STATUS status = nrt_item_info(note, field.c_str(), fieldLength, &item, nullptr, nullptr, nullptr);
    if ((status & kCodeMask) == NRT_ERR_ITEM_NOT_FOUND) return NRT_OK;
    if (status != NRT_OK) return status;
    // The source's link table, for the rewrite.
    NRT_HANDLE linksBlock = 0;
    uint32_t linksLength = 0;
    uint16_t linksType = 0;
    // A note without a link table is no error: linkCount stays zero and the links are copied in
    // their table form.
    if (nrt_item_info(note, NRT_ITEM_LINKS, 6, nullptr, &linksType, &linksBlock, &linksLength) != NRT_OK)
        linksBlock = 0;
    // Must outlive the loop over the items, because g_run.linkTable points into this block.
    Locked links(linksBlock);
    if (links.get() != nullptr && linksType == NRT_TYPE_LINK_TABLE && linksLength >= 4) {
        g_run.linkTable = links.get() + 4;
        // The count in the table's head is limited by the entries that really fit. With entries of
        // 40 bytes, a block of 84 holds (84 - 4) / 40 = 2, even if the head says 5.
        g_run.linkCount = static_cast<uint16_t>(
            std::min<uint32_t>(load16(links.get() + 2), (linksLength - 4) / NRT_LINK_ENTRY_SIZE));
    }
    while (status == NRT_OK) {
        status = writeFieldItem(f, item);
        if (status != NRT_OK) return status;
        ++count;
        NRT_HANDLE next = 0;
        status = nrt_item_info_next(note, item, field.c_str(), fieldLength, &next, nullptr, nullptr, nullptr);
        item = next;
    }
    // Running out of items is the normal end of the loop; any other status is a real failure.
    if ((status & kCodeMask) != NRT_ERR_ITEM_NOT_FOUND) return status;
    if (!g_run.names.empty()) {
        FileRecord file;
        // The walk goes over the note's files and not over the collected names, so a file is
        // written once even when several records refer to it. From here on item serves as the
        // position in that walk.
        status = firstFile(note, item, file);
        while (status == NRT_OK) {
            // Names compare with regard to case here, as the records carry them.
            if (file.isFile &&
                std::find(g_run.names.begin(), g_run.names.end(), file.name) != g_run.names.end()) {
                status = writeAttachment(f, db, item, file);
                if (status != NRT_OK) return status;
                ++count;
            }
            status = nextFile(note, item, file);
        }
        if ((status & kCodeMask) != NRT_ERR_ITEM_NOT_FOUND) return status;
    }
    // The count is kept in 32 bits for this test: 65536 items would turn into 0 in the 16-bit
    // field.
    if (count > 0xFFFF) return NRT_ERR_VALUE_TOO_LARGE;
    // Goes back to the start and writes the true count over the placeholder.
    if (!f.flush() || !f.rewind() || !f.write16(static_cast<uint16_t>(count)) || !f.flush())
        return NRT_ERR_IO;
    return NRT_OK;
}

struct ReadItem {
    uint16_t type = 0;
    uint16_t flags = 0;
    std::string name;
    std::vector<uint8_t> value;
    uint32_t object = 0; // a new object of the destination, for attachments
};

NRT_STATUS phase2(TempFile& f, NRT_HANDLE db, NRT_HANDLE note, const std::string& source,
                  const std::string& destination) {
    // The file is complete by now, so the destination may even be the source field itself: what is
    // deleted here has already been saved.
    if (NRT_STATUS status = deleteRichTextField(note, destination)) return status;
    std::vector<ReadItem> items;
    // Objects made here go again when the copy fails before their items are in the note.
    struct Objects {
        NRT_HANDLE db;
        std::vector<uint32_t> ids;
        bool keep = false;
        // Frees the ids still listed. An id is added as soon as its object exists and taken out
        // once its item has been appended, so each early return gives back just the objects that
        // no item names.
        ~Objects() {
            if (!keep)
                for (uint32_t id : ids)
                    nrt_object_free(db, id);
        }
    } objects{db, {}};
    uint16_t count = 0;
    if (!f.flush() || !f.rewind() || !f.read(&count, sizeof count)) return StatusNoNote;
    std::vector<uint8_t> buffer(kPiece);
    for (uint16_t i = 0; i < count; ++i) {
        ReadItem it;
        uint16_t nameLength = 0;
        uint16_t valueLength = 0;
        if (!f.read(&it.type, 2) || !f.read(&it.flags, 2) || !f.read(&nameLength, 2) ||
            !f.read(&valueLength, 2))
            return StatusNoNote;
        it.name.resize(nameLength);
        it.value.resize(valueLength);
        if (!f.read(it.name.data(), nameLength) || !f.read(it.value.data(), valueLength)) return StatusNoNote;
        if (it.type == NRT_TYPE_OBJECT) {
            uint32_t size = 0;
            if (!f.read(&size, sizeof size)) return StatusNoNote;
            // The fixed part must be there before the object id is written into it. The constants
            // count from the start of the block, whose two leading bytes the file leaves out,
            // hence the - 2. The test comes before the allocation, so there is nothing to undo.
            if (valueLength < NRT_FILE_AT_NAME - 2) return NRT_ERR_NOT_A_FILE;
            NRT_STATUS status = nrt_object_alloc(db, size, NRT_OBJECT_CLASS_FILE, 0, &it.object);
            if (status != NRT_OK) return status;
            objects.ids.push_back(it.object);
            // The saved value still carries the source's object id; the copy must name the new
            // object instead.
            std::memcpy(it.value.data() + NRT_FILE_AT_OBJECT_ID - 2, &it.object, sizeof it.object);
            for (uint32_t offset = 0; offset < size; offset += kPiece) {
                const uint32_t n = std::min(kPiece, size - offset);
                if (!f.read(buffer.data(), n)) return StatusNoNote;
                status = nrt_object_write(db, it.object, offset, buffer.data(), n);
                if (status != NRT_OK) return status;
            }
        }
        // The field's items take the new name, while attachment items keep "$FILE".
        if (it.name == source) it.name = destination;
        items.push_back(std::move(it));
    }
    // Appending starts only after the whole file has been read, so a short read or a failed
    // allocation adds no item to the note.
    for (const ReadItem& it : items) {
        if (!fits16(it.name.size())) return NRT_ERR_VALUE_TOO_LARGE;
        NRT_STATUS status =
            nrt_item_append(note, it.flags, it.name.data(), static_cast<uint16_t>(it.name.size()), it.type,
                            it.value.data(), static_cast<uint32_t>(it.value.size()));
        if (status != NRT_OK) return status;
        // From here on the note names the object.
        objects.ids.erase(std::remove(objects.ids.begin(), objects.ids.end(), it.object), objects.ids.end());
    }
    return NRT_OK;
}

// Adapts the exported function to the callback type: the arguments pass through and the 32-bit
// result becomes a status.
NRT_STATUS trampoline(const void* record, uint16_t type, uint32_t length, void* context) {
    return static_cast<NRT_STATUS>(_DumpOneCDRecord_16(record, type, length, context));
}
NRT_STATUS rewriteTrampoline(const void* record, uint16_t type, uint32_t length, void* context) {
    return static_cast<NRT_STATUS>(_NeuCDRecordAction_16(record, type, length, context));
}

} // namespace

BRL_EXPORT int32_t _DumpOneCDRecord_16(const void* record, int32_t record_type, uint32_t record_length,
                                       void* context) {
    // The function is exported, so a call may come from outside a copy; inRun turns that away
    // before the record is used.
    if (!inRun(record, record_length, context)) return NRT_ERR_INVALID_ARGUMENT;
    if (record_type == NRT_SIG_LINK) ++g_run.links;
    std::string name;
    if ((record_type == NRT_SIG_ATTACHMENT || record_type == NRT_SIG_OBJECT_REF) &&
        attachmentNameOf(record, record_length, name))
        g_run.names.push_back(name);
    return NRT_OK;
}

BRL_EXPORT int32_t _NeuCDRecordAction_16(const void* record, int32_t record_type, uint32_t record_length,
                                         void* context) {
    if (!inRun(record, record_length, context) || g_run.out == nullptr) return NRT_ERR_INVALID_ARGUMENT;
    std::vector<uint8_t>& out = *g_run.out;
    const auto* r = static_cast<const uint8_t*>(record);
    // A record too short to hold an index gets 0xFFFF. linkCount is a 16-bit number, so the test
    // below can't accept that value.
    const uint16_t index = record_length >= 8 ? load16(r + 6) : 0xFFFF;
    // A link whose entry is missing stays as it is: nothing is lost and the length stays true.
    if (record_type == NRT_SIG_LINK && index < g_run.linkCount && record_length + kLinkGrowth <= 0xFFFF) {
        // The length written covers header, entry, carried-over bytes and the closing zero word. A
        // link of 8 bytes becomes 4 + 40 + 0 + 2 = 46, which is 8 + 38.
        const auto length = static_cast<uint16_t>(record_length + kLinkGrowth);
        put16(out, NRT_SIG_LINK_INLINE);
        put16(out, length);
        putBytes(out, g_run.linkTable + NRT_LINK_ENTRY_SIZE * index, NRT_LINK_ENTRY_SIZE);
        // What follows the first 8 bytes of the old link is carried over; for a link of exactly 8
        // bytes that is nothing.
        putBytes(out, r + 8, record_length - 8);
        put16(out, 0);
        if (length % 2) out.push_back(kPad);
    } else {
        // The record goes over byte for byte; one of 7 bytes takes up 8 with its pad.
        putBytes(out, r, record_length);
        if (record_length % 2) out.push_back(kPad);
    }
    return NRT_OK;
}

BRL_EXPORT BRL_BOOL RichTextFieldCopy(const char* source_field, const char* destination_field,
                                      int32_t source_area, int32_t destination_area, int32_t unused) {
    (void)unused;
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea* from = areaAt(*s, source_area);
    WorkArea* to = areaAt(*s, destination_area);
    if (from == nullptr || to == nullptr) return kFalse;
    // The source is checked before the destination, so when neither area has a note the message is
    // 1053.
    if (from->note == 0) {
        fail(*s, StatusNoNote, 1053, "RichTextFieldCopy");
        return kFalse;
    }
    if (to->note == 0) {
        fail(*s, StatusNoNote, 1054, "RichTextFieldCopy");
        return kFalse;
    }
    const std::string source = toRuntime(arg(source_field));
    const std::string destination = toRuntime(arg(destination_field));
    // Stands as the result when the temporary file can't be made, since neither phase runs then.
    NRT_STATUS status = NRT_ERR_IO;
    try {
        TempFile file;
        if (file.ok()) {
            g_run = CopyRun{};
            g_run.active = true;
            status = phase1(file, from->db, from->note, source);
            // Cleared before phase2 because the link table's lock ended with phase1. The callbacks
            // refuse every record from here on.
            g_run = CopyRun{};
            if (status == NRT_OK) status = phase2(file, to->db, to->note, source, destination);
        }
    } catch (const std::bad_alloc&) {
        // The name list, a value or a piece found no memory; the file is gone with its guard.
        g_run = CopyRun{};
        status = StatusOutOfMemory;
    }
    if (status != NRT_OK) {
        fail(*s, status, 1056, "RichTextFieldCopy", {arg(source_field)});
        return kFalse;
    }
    return kTrue;
}
