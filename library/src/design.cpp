// Design notes: titles of a class, creating and opening design notes.
#include "state.h"

using namespace brl;

namespace {

// One title a caller may pass as a note class. findClass matches it without regard to case, and
// the two flags then let GetNames and DesignNoteCreate refuse a row that DesignNoteOpen accepts:
// "shared field" can be listed and opened, but not created.
struct DesignClass {
    const char* name;
    uint16_t noteClass;
    bool listable;  // GetNames
    bool creatable; // DesignNoteCreate
};

// The classes DesignNoteOpen finds by title; the first five also list, three also create.
constexpr DesignClass kClasses[] = {
    {"Form", NRT_NOTE_CLASS_FORM, true, true},
    {"View", NRT_NOTE_CLASS_VIEW, true, true},
    {"Macro", NRT_NOTE_CLASS_MACRO, true, true},
    {"Shared Field", NRT_NOTE_CLASS_FIELD, true, false},
    {"Replication formula", NRT_NOTE_CLASS_REPLFORMULA, true, false},
    {"", NRT_NOTE_CLASS_ALL, false, false},
};

// The index is not a note id. DesignNoteOpen combines it with NRT_NOTE_CLASS_DEFAULT and has
// nrt_db_special_note turn that into the id to open.
struct SpecialNote {
    const char* name;
    uint16_t index;
};
constexpr SpecialNote kSpecialNotes[] = {
    {"Policy", NRT_SPECIAL_POLICY},
    {"Icon", NRT_SPECIAL_ICON},
    {"Help", NRT_SPECIAL_HELP},
};

// The result points into the constant table, so it stays valid for the whole run and is not freed;
// null means that no row matched.
const DesignClass* findClass(std::string_view name) {
    for (const DesignClass& c : kClasses) {
        if (equalsNoCase(name, c.name)) return &c;
    }
    return nullptr;
}

// DesignNoteOpen asks here only after findClass found nothing, so a title present in both tables
// would be taken as a class.
const SpecialNote* findSpecial(std::string_view name) {
    for (const SpecialNote& n : kSpecialNotes) {
        if (equalsNoCase(name, n.name)) return &n;
    }
    return nullptr;
}

// Context for appendTitle, handed through the search's untyped parameter. It lives on the stack of
// getNames and is valid only while nrt_db_search runs.
struct NamesSearch {
    TaskState* state;
    NRT_HANDLE db;
};

// Appends the title of one found design note; a failing open or close stops the search.
NRT_STATUS appendTitle(void* param, const NRT_SEARCH_MATCH* match, const void*, uint32_t) {
    auto& search = *static_cast<NamesSearch*>(param);
    TaskState& s = *search.state;
    NRT_HANDLE note = 0;
    NRT_STATUS status = nrt_note_open(search.db, match->id, 0, &note);
    if (status != NRT_OK) {
        fail(s, status, MsgNamesNoteOpen, "name_action");
        return status;
    }
    static const std::string kTitle = "$TITLE";
    // A note without a title adds nothing, not even a separator, so titles A and B with an
    // untitled note between them give "A;B;".
    if (nrt_item_info(note, kTitle.c_str(), static_cast<uint16_t>(kTitle.size()), nullptr, nullptr, nullptr,
                      nullptr) == NRT_OK) {
        // readItemText answers with a view of the shared scratch buffer; appending copies the text
        // before the next match overwrites it.
        s.result += readItemText(s, note, kTitle);
        s.result += ';';
    }
    status = nrt_note_close(note);
    if (status != NRT_OK) {
        fail(s, status, MsgNamesNoteClose, "name_action");
        return status;
    }
    return NRT_OK;
}

} // namespace

namespace brl {

// The caption is the exported function's name for error reports. Database and class are checked
// before the search, and any failure gives the empty text, so titles gathered before an error are
// not returned.
const char* getNames(TaskState& s, std::string_view noteClass, const char* caption) {
    WorkArea& area = s.area();
    if (!needDatabase(s, area, caption)) return emptyText();
    const DesignClass* c = findClass(noteClass);
    if (c == nullptr || !c->listable) {
        fail(s, 0, MsgNamesUnknownClass, caption, {noteClass});
        return emptyText();
    }
    // appendTitle only appends, so titles left from an earlier call must go first.
    s.result.clear();
    NamesSearch search{&s, area.db};
    const NRT_STATUS status =
        nrt_db_search(area.db, nullptr, nullptr, 0, c->noteClass, nullptr, appendTitle, &search, nullptr);
    if (status != NRT_OK) {
        fail(s, status, MsgNamesSearch, caption, {noteClass});
        return emptyText();
    }
    return textResult(s, s.result);
}

} // namespace brl

BRL_EXPORT const char* GetNames(const char* note_class) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    return getNames(*s, arg(note_class), "GetNames");
}

BRL_EXPORT BRL_BOOL DesignNoteCreate(const char* note_class, const char* title) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    const std::string_view className = arg(note_class);
    if (!needDatabase(*s, area, "DesignNoteCreate", MsgCreateNoDatabase)) return kFalse;
    if (className.empty()) {
        fail(*s, 0, MsgCreateNoClass, "DesignNoteCreate");
        return kFalse;
    }
    if (arg(title).empty()) {
        fail(*s, 0, MsgCreateNoTitle, "DesignNoteCreate");
        return kFalse;
    }
    // The class is checked before anything is created, so a wrong class leaves the open note as it was.
    const DesignClass* c = findClass(className);
    if (c == nullptr || !c->creatable) {
        fail(*s, 0, MsgCreateUnknownClass, "DesignNoteCreate", {className});
        return kFalse;
    }
    // The area holds one note handle, so the old note has to be closed before area.note is
    // overwritten; if that fails, nothing is created.
    if (!noteClose(*s, area)) return kFalse;
    NRT_HANDLE note = 0;
    NRT_STATUS status = nrt_note_create(area.db, &note);
    if (status != NRT_OK) {
        fail(*s, status, MsgDesignCreate, "DesignNoteCreate", {className, arg(title)});
        return kFalse;
    }
    // The area takes the handle before class and title are set. setTextItem writes to the current
    // area's note and so depends on this, and after a later failure the new note is still held by
    // the area for noteClose to find.
    area.note = note;
    const uint16_t noteClass = c->noteClass;
    status = nrt_note_header_set(note, NRT_HEADER_CLASS, &noteClass);
    if (status != NRT_OK) {
        fail(*s, status, MsgDesignCreate, "DesignNoteCreate", {className, arg(title)});
        return kFalse;
    }
    return boolResult(setTextItem(*s, "$TITLE", arg(title), "SetTextField"));
}

BRL_EXPORT BRL_BOOL DesignNoteOpen(const char* note_class, const char* title) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    const std::string_view className = arg(note_class);
    const std::string titleText(arg(title));
    // The short circuit keeps the note open when there is no database. Otherwise it is closed
    // before class and title are looked at, so here, unlike in DesignNoteCreate, a wrong class
    // still costs the caller the open note.
    if (!needDatabase(*s, area, "DesignNoteOpen", MsgOpenNoDatabase) || !noteClose(*s, area)) return kFalse;
    NRT_NOTEID id = 0;
    NRT_STATUS status = NRT_OK;
    if (const DesignClass* c = findClass(className)) {
        if (titleText.empty()) {
            fail(*s, 0, MsgOpenNoTitle, "DesignNoteOpen");
            return kFalse;
        }
        status = nrt_design_find(area.db, titleText.c_str(), c->noteClass, &id);
    } else if (const SpecialNote* n = findSpecial(className)) {
        // The title plays no part for a special note; it is only repeated in the error report.
        status = nrt_db_special_note(area.db, static_cast<uint16_t>(n->index | NRT_NOTE_CLASS_DEFAULT), &id);
    } else {
        if (titleText.empty())
            fail(*s, 0, MsgOpenUnknownNoTitle, "DesignNoteOpen");
        else
            fail(*s, 0, MsgOpenUnknownClass, "DesignNoteOpen", {className, titleText});
        return kFalse;
    }
    // Both lookups meet here: whichever ran left its status, and the id counts only when that is
    // NRT_OK.
    if (status != NRT_OK) {
        fail(*s, status, MsgDesignNotFound, "DesignNoteOpen", {className, titleText});
        return kFalse;
    }
    NRT_HANDLE note = 0;
    status = nrt_note_open(area.db, id, 0, &note);
    if (status != NRT_OK) {
        fail(*s, status, MsgDesignOpen, "DesignNoteOpen", {className, titleText});
        return kFalse;
    }
    area.note = note;
    return kTrue;
}

namespace {

// A field definition handed to a record callback, in its host form; false for every other record
// and for one that does not hold what its length promises.
bool fieldDefinition(const void* record, int32_t recordType, uint32_t recordLength, NRT_FIELD_RECORD& host,
                     std::string_view& name) {
    uint16_t kind = 0;
    // Only the low 16 bits of the record type are compared, so whatever the upper half holds makes
    // no difference.
    switch (static_cast<uint16_t>(recordType)) {
    case NRT_SIG_FIELD:
        kind = NRT_HOST_FIELD;
        break;
    case NRT_SIG_SHARED_FIELD:
        kind = NRT_HOST_SHARED_FIELD;
        break;
    default:
        return false;
    }
    // The fixed part must be there in full before the conversion reads it.
    if (record == nullptr || recordLength < NRT_FIELD_RECORD_SIZE) return false;
    const void* p = record;
    // The conversion gets the address of p, and afterwards p is read as the start of the name that
    // follows the fixed part.
    if (nrt_record_to_host(&p, kind, &host, 1) != NRT_OK || host.length > recordLength) return false;
    // The name is a view into the record's memory, so a callback that keeps it must copy it.
    name = std::string_view(static_cast<const char*>(p), host.name_length);
    return true;
}

// The bytes are in the machine's own order, so 0x0105 becomes 05 01 on a little-endian one. The
// view refers to the caller's array, which must outlive it.
std::string_view twoBytes(uint16_t value, char (&bytes)[2]) {
    std::memcpy(bytes, &value, sizeof value);
    return {bytes, 2};
}

// Translates the record's flag bits into item flag bits. They add up, so a field with both names
// and readers gets both bits on top of the base; other record flags are dropped.
uint16_t flagsWord(uint16_t flags) {
    uint16_t word = kItemFlagsBase;
    if (flags & kFieldAuthors) word |= kItemAuthors;
    if (flags & kFieldNames) word |= NRT_ITEM_NAMES;
    if (flags & kFieldReaders) word |= NRT_ITEM_READERS;
    return word;
}

} // namespace

BRL_EXPORT int32_t _SharedFieldBody_16(const void* record, int32_t recordType, uint32_t recordLength, void*) {
    TaskState* s = enter();
    NRT_FIELD_RECORD host{};
    std::string_view name;
    if (s == nullptr || !fieldDefinition(record, recordType, recordLength, host, name)) return 0;
    WorkArea& area = s->area();
    char type[2], flags[2];
    // Type and flags go in as a pair, so equal positions in the two lists describe the same field.
    // Fields of equal type must each keep an entry for this to hold.
    area.fieldTypes.append(twoBytes(host.data_type, type), true);
    area.fieldFlags.append(twoBytes(flagsWord(host.flags), flags), true);
    return 0;
}

BRL_EXPORT int32_t _FormFields_16(const void* record, int32_t recordType, uint32_t recordLength, void*) {
    TaskState* s = enter();
    NRT_FIELD_RECORD host{};
    std::string_view name;
    if (s == nullptr || !fieldDefinition(record, recordType, recordLength, host, name)) return 0;
    // A hidden field is left out before any list is touched, which keeps names, types and flags in
    // step.
    if (host.flags & kFieldHidden) return 0;
    WorkArea& area = s->area();
    std::string native;
    toNative(name, native);
    char type[2], flags[2];
    area.fieldNames.append(native, true);
    area.fieldTypes.append(twoBytes(host.data_type, type), true);
    area.fieldFlags.append(twoBytes(flagsWord(host.flags), flags), true);
    return 0;
}
