// Notes of the current area: open, create, copy, update, delete, close and header information.
#include "state.h"

using namespace brl;

namespace {

// Acts on three things a work area holds: its database, its open note handle and its current note
// id. The exported calls enter the task state, check what they need through needDatabase, needView
// or needNote, and pass failures to fail with a message id. Opening, creating and deleting first
// go through noteClose, so an area has at most one note open. The handle and the id are separate:
// saving, signing and decrypting use the handle, while copying and deleting use the id, and the
// two may name different notes.
constexpr uint16_t kTimeTextCapacity = 80;

// If the open note can't be closed, it stays in the area and nothing is created.
bool noteCreate(TaskState& s, WorkArea& area, std::string_view form) {
    if (!noteClose(s, area)) return false;
    NRT_HANDLE note = 0;
    const NRT_STATUS status = nrt_note_create(area.db, &note);
    if (status != NRT_OK) {
        fail(s, status, MsgNoteCreate, "NoteCreate", {form});
        return false;
    }
    // Stored before FORM is written, because setTextItem is given the task state and no note
    // handle.
    area.note = note;
    return setTextItem(s, "FORM", form, "SetDefaultForm", MsgFormField);
}

// Copies the current-row note of one area into the database of another;
// the copy's id through newId when asked for.
bool noteCopy(TaskState& s, int32_t source, int32_t destination, NRT_NOTEID* newId, const char* caption) {
    WorkArea* from = areaAt(s, source);
    WorkArea* to = areaAt(s, destination);
    if (from == nullptr || to == nullptr) return false;
    // newId also decides what the source must have. NoteCopy passes nullptr and needs a view
    // there; NoteCopy2 passes a pointer and gets by with an open database.
    if (newId == nullptr) {
        if (viewOf(s, *from) == nullptr) {
            fail(s, StatusNoView, MsgNoSourceView, caption);
            return false;
        }
    } else if (from->db == 0) {
        fail(s, StatusNoDatabase, MsgNoDatabase, caption);
        return false;
    }
    if (to->db == 0) {
        fail(s, StatusNoDatabase, MsgNoDestinationDb, caption);
        return false;
    }
    // The copy call wants the id and replica information of both databases. They are read one by
    // one so that each failure gets its own message.
    NRT_TIMEDATE fromId{};
    NRT_TIMEDATE toId{};
    NRT_REPLICA_INFO fromReplica{};
    NRT_REPLICA_INFO toReplica{};
    NRT_STATUS status = nrt_db_id(from->db, &fromId);
    if (status != NRT_OK) {
        fail(s, status, MsgSourceDbId, caption);
        return false;
    }
    if ((status = nrt_db_replica_info(from->db, &fromReplica)) != NRT_OK) {
        fail(s, status, MsgSourceReplica, caption);
        return false;
    }
    if ((status = nrt_db_id(to->db, &toId)) != NRT_OK) {
        fail(s, status, MsgDestinationDbId, caption);
        return false;
    }
    if ((status = nrt_db_replica_info(to->db, &toReplica)) != NRT_OK) {
        fail(s, status, MsgDestinationReplica, caption);
        return false;
    }
    // The source is named by its note id, so a note open in the source area plays no part. Neither
    // area's handle or current id changes.
    status = nrt_note_copy(from->db, &fromId, &fromReplica, from->currentNoteId, to->db, &toId, &toReplica,
                           newId, 0);
    if (status != NRT_OK) {
        fail(s, status, MsgNoteCopy, caption);
        return false;
    }
    return true;
}

} // namespace

namespace brl {

// Guard for calls that work on the open note: it reports the missing note itself, so callers just
// return.
bool needNote(TaskState& s, const WorkArea& area, const char* caption) {
    if (area.note != 0) return true;
    fail(s, StatusNoNote, MsgNoNote, caption);
    return false;
}

bool noteClose(TaskState& s, WorkArea& area) {
    // No open note counts as closed, which lets callers close without asking first.
    if (area.note == 0) return true;
    const NRT_STATUS status = nrt_note_close(area.note);
    // A handle the runtime no longer knows (its database was closed) has nothing left to close.
    if (status != NRT_OK && status != NRT_ERR_INVALID_HANDLE) {
        // The handle is kept after a real failure, so the area still owns the note and a later
        // call can try again.
        fail(s, status, MsgNoteClose, "NoteClose");
        return false;
    }
    area.note = 0;
    return true;
}

// The name picks a header field, ignoring case, and the three choices share one conversion to text
// at the end.
const char* getNoteInfo(TaskState& s, std::string_view what, const char* caption) {
    WorkArea& area = s.area();
    if (!needNote(s, area, caption)) return emptyText();
    NRT_TIMEDATE td{};
    NRT_STATUS status = NRT_OK;
    if (equalsNoCase(what, "LastModified")) {
        status = nrt_note_header_get(area.note, NRT_HEADER_MODIFIED, &td);
    } else if (equalsNoCase(what, "LastAccessed")) {
        status = nrt_note_header_get(area.note, NRT_HEADER_ACCESSED, &td);
    } else if (equalsNoCase(what, "Created")) {
        // The creation time has no header read of its own here; it comes out of the originator.
        NRT_ORIGINATOR originator{};
        status = nrt_note_header_get(area.note, NRT_HEADER_ORIGINATOR, &originator);
        td = originator.created;
    } else {
        // Leaves before any conversion, so an unknown name gets its own message with the name in
        // it.
        fail(s, 0, MsgUnknownNoteInfo, caption, {what});
        return emptyText();
    }
    // One byte more than the capacity passed on, and zeroed, so the text stays terminated even
    // when full.
    char text[kTimeTextCapacity + 1] = {};
    uint16_t length = 0;
    if (status == NRT_OK)
        status = nrt_timedate_to_text(nullptr, nullptr, &td, text, kTimeTextCapacity, &length);
    // Catches a failed header read as well as a failed conversion; both are reported with the same
    // message.
    if (status != NRT_OK) {
        fail(s, status, MsgTimeDateConvert, caption);
        return emptyText();
    }
    // The reported length is held to the capacity, so the view can't reach past the buffer.
    return textResult(s, std::string_view(text, std::min<uint16_t>(length, kTimeTextCapacity)));
}

} // namespace brl

BRL_EXPORT BRL_BOOL NoteOpen(void) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    // The view is checked first: without one, the call fails and the open note stays open.
    if (needView(*s, area, "NoteOpen") == nullptr || !noteClose(*s, area)) return kFalse;
    // A local handle keeps area.note at 0 when the open fails, since the old note is already
    // closed by then.
    NRT_HANDLE note = 0;
    const NRT_STATUS status = nrt_note_open(area.db, area.currentNoteId, 0, &note);
    if (status != NRT_OK) {
        fail(*s, status, MsgNoteOpen, "NoteOpen");
        return kFalse;
    }
    area.note = note;
    return kTrue;
}

BRL_EXPORT BRL_BOOL NoteOpenByID(uint32_t note_id) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    // Needs only a database, as the caller supplies the id that NoteOpen takes from the area.
    if (!needDatabase(*s, area, "NoteOpenByID") || !noteClose(*s, area)) return kFalse;
    NRT_HANDLE note = 0;
    const NRT_STATUS status = nrt_note_open(area.db, note_id, 0, &note);
    if (status != NRT_OK) {
        // The current note id stays that of a note that exists.
        fail(*s, status, MsgNoteOpen, "NoteOpenByID");
        return kFalse;
    }
    area.note = note;
    // GetNoteID, NoteCopy and NoteDelete read this id, so it moves along with the note just
    // opened.
    area.currentNoteId = note_id;
    return kTrue;
}

BRL_EXPORT BRL_BOOL NoteClose(void) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    return boolResult(noteClose(*s, s->area()));
}

BRL_EXPORT BRL_BOOL NoteCreate(const char* form) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    if (!needDatabase(*s, area, "NoteCreate")) return kFalse;
    // The current note id is not touched. After this call GetNoteID still gives the earlier note,
    // and GetCreatedNoteID reads the new one.
    return boolResult(noteCreate(*s, area, arg(form)));
}

BRL_EXPORT BRL_BOOL NoteCreateResponse(const char* form) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    if (!needDatabase(*s, area, "NoteCreateResponse") || needView(*s, area, "NoteCreateResponse") == nullptr)
        return kFalse;
    // The parent is the note the area's current id names; 0 means there is none.
    if (area.currentNoteId == 0) {
        fail(*s, 0, MsgNoParent, "NoteCreateResponse");
        return kFalse;
    }
    NRT_ORIGINATOR parent{};
    // Read before noteCreate, so a parent that can't be read leaves the area's open note as it
    // was.
    NRT_STATUS status = nrt_note_originator_by_id(area.db, area.currentNoteId, &parent, nullptr, nullptr);
    if (status != NRT_OK) {
        fail(*s, status, MsgParentOriginator, "NoteCreateResponse");
        return kFalse;
    }
    if (!noteCreate(*s, area, arg(form))) return kFalse;
    // A list of one reference: the parent's universal id.
    uint8_t value[18] = {};
    // Two bytes of count and 16 bytes of id fill the 18-byte value exactly.
    const uint16_t count = 1;
    std::memcpy(value, &count, sizeof count);
    // Takes the first 16 bytes of the originator, so this relies on the universal id standing at
    // its front.
    std::memcpy(value + 2, &parent, 16);
    status =
        nrt_item_append(area.note, NRT_ITEM_SUMMARY, "$REF", 4, NRT_TYPE_NOTEREF_LIST, value, sizeof value);
    if (status != NRT_OK) {
        fail(*s, status, MsgResponseRef, "NoteCreateResponse");
        // A response without its parent link must not be saved by mistake.
        nrt_note_close(area.note);
        // Cleared whatever the close returned, so NoteUpdate finds no note to save.
        area.note = 0;
        return kFalse;
    }
    return kTrue;
}

BRL_EXPORT BRL_BOOL NoteCopy(int32_t source_area, int32_t destination_area) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    return boolResult(noteCopy(*s, source_area, destination_area, nullptr, "NoteCopy"));
}

// Gives the id of the copy in the destination database, or 0 on failure.
BRL_EXPORT uint32_t NoteCopy2(int32_t source_area, int32_t destination_area) {
    TaskState* s = enter();
    if (s == nullptr) return 0;
    NRT_NOTEID id = 0;
    if (!noteCopy(*s, source_area, destination_area, &id, "NoteCopy2")) return 0;
    return id;
}

BRL_EXPORT BRL_BOOL NoteDelete(void) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    // The area's open note is closed whichever note it is. It stays closed even if the deletion
    // then fails.
    if (needView(*s, area, "NoteDelete") == nullptr || !noteClose(*s, area)) return kFalse;
    // Deletes by the current note id, with the same task-wide flags that NoteUpdate uses.
    const NRT_STATUS status = nrt_note_delete(area.db, area.currentNoteId, s->updateFlags);
    if (status != NRT_OK) {
        fail(*s, status, MsgNoteDelete, "NoteDelete");
        return kFalse;
    }
    return kTrue;
}

BRL_EXPORT BRL_BOOL NoteUpdate(void) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    if (!needNote(*s, area, "NoteUpdate")) return kFalse;
    // The note stays open after saving, so further changes and another update can follow.
    const NRT_STATUS status = nrt_note_update(area.note, s->updateFlags);
    if (status != NRT_OK) {
        fail(*s, status, MsgNoteUpdate, "NoteUpdate");
        return kFalse;
    }
    return kTrue;
}

BRL_EXPORT uint32_t NoteUpdate2(void) {
    TaskState* s = enter();
    if (s == nullptr) return 0;
    WorkArea& area = s->area();
    if (!needNote(*s, area, "NoteUpdate2")) return 0;
    const NRT_STATUS status = nrt_note_update(area.note, s->updateFlags);
    if (status != NRT_OK) {
        fail(*s, status, MsgNoteUpdate, "NoteUpdate2");
        return 0;
    }
    // Read from the header after the update, so it is the id the saved note carries. A failed read
    // also gives 0, although the note has been saved by then.
    NRT_NOTEID id = 0;
    if (nrt_note_header_get(area.note, NRT_HEADER_NOTEID, &id) != NRT_OK) return 0;
    return id;
}

BRL_EXPORT uint32_t GetNoteID(void) {
    TaskState* s = enter();
    if (s == nullptr) return 0;
    WorkArea& area = s->area();
    if (!needDatabase(*s, area, "GetNoteID")) return 0;
    // Asks for the current id, not for an open note, so this can succeed with area.note at 0.
    if (area.currentNoteId == 0) {
        fail(*s, StatusNoNote, MsgNoNote, "GetNoteID");
        return 0;
    }
    return area.currentNoteId;
}

BRL_EXPORT uint32_t GetCreatedNoteID(void) {
    TaskState* s = enter();
    if (s == nullptr) return 0;
    WorkArea& area = s->area();
    if (!needDatabase(*s, area, "GetCreatedNoteID") || !needNote(*s, area, "GetCreatedNoteID")) return 0;
    // Comes from the open note itself and not from the area's current id, which NoteCreate leaves
    // alone.
    NRT_NOTEID id = 0;
    if (nrt_note_header_get(area.note, NRT_HEADER_NOTEID, &id) != NRT_OK) return 0;
    return id;
}

// noteCreate writes FORM under this same caption and message, so a failure there reads as one of
// SetDefaultForm.
BRL_EXPORT BRL_BOOL SetDefaultForm(const char* form) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    if (!needNote(*s, s->area(), "SetDefaultForm")) return kFalse;
    return boolResult(setTextItem(*s, "FORM", arg(form), "SetDefaultForm", MsgFormField));
}

BRL_EXPORT const char* GetNoteInfo(const char* what) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    return getNoteInfo(*s, arg(what), "GetNoteInfo");
}

BRL_EXPORT BRL_BOOL NoteSign(void) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    if (!needNote(*s, area, "NoteSign")) return kFalse;
    // Signs the open note only; no update follows here, so saving is a separate call.
    const NRT_STATUS status = nrt_note_sign(area.note);
    if (status != NRT_OK) {
        fail(*s, status, MsgNoteSign, "NoteSign");
        return kFalse;
    }
    return kTrue;
}

namespace {
// Both flags false unless the runtime answers them.
void signatureFlags(const WorkArea& area, bool& isSigned, bool& isSealed) {
    NRT_BOOL signedFlag = 0;
    NRT_BOOL sealedFlag = 0;
    // A failed query is folded into ok, and its status goes no further than this function.
    const bool ok = nrt_note_sig_flags(area.note, &signedFlag, &sealedFlag) == NRT_OK;
    isSigned = ok && signedFlag != 0;
    isSealed = ok && sealedFlag != 0;
}
} // namespace

BRL_EXPORT BRL_BOOL NoteIsSigned(void) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    if (!needNote(*s, area, "NoteIsSigned")) return kFalse;
    bool isSigned = false;
    bool isSealed = false;
    // When the flags can't be read the answer is false and no failure is reported, so false does
    // not prove the note unsigned.
    signatureFlags(area, isSigned, isSealed);
    return boolResult(isSigned);
}

BRL_EXPORT BRL_BOOL NoteIsEncrypted(void) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    if (!needNote(*s, area, "NoteIsEncrypted")) return kFalse;
    bool isSigned = false;
    bool isSealed = false;
    signatureFlags(area, isSigned, isSealed);
    // The sealed flag is what counts as encrypted; as above, an unreadable flag gives false.
    return boolResult(isSealed);
}

BRL_EXPORT BRL_BOOL NoteDecrypt(void) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    if (!needNote(*s, area, "NoteDecrypt")) return kFalse;
    // Works on the open note's handle, and nothing is written back to the database here.
    const NRT_STATUS status = nrt_note_decrypt(area.note, 0, nullptr);
    if (status != NRT_OK) {
        fail(*s, status, MsgNoteDecrypt, "NoteDecrypt");
        return kFalse;
    }
    return kTrue;
}
