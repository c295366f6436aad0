// Document links appended to a rich-text field.
#include "state.h"

#include <string>

using namespace brl;

namespace {

// Bytes allowed for the database title and for the view title in a link's comment.
constexpr std::size_t kTitleLimit = 254;
constexpr std::size_t kWindowTitleLimit = 255;
constexpr uint32_t kNewLineOptions = 0x0A000101;
constexpr char kNewLine[] = "\r\n";
// Stands in as the title when a window title formula starts but yields no usable text.
constexpr char kUntitled[] = "[Untitled]";

// Reads at most limit bytes of an item. An empty result is how the callers tell that there is
// nothing to use.
std::string itemText(NRT_HANDLE note, const char* name, std::size_t limit) {
    // One byte more than the limit leaves room for a terminator.
    std::string text(limit + 1, '\0');
    const uint16_t n = nrt_item_get_text(note, name, text.data(), static_cast<uint16_t>(limit), nullptr);
    // A cut inside a character is taken back to the character's start: if byte 254 is the first
    // half of a two-byte character, 253 bytes remain.
    text.resize(completeUtf8Length(std::string_view(text.data(), n)));
    return text;
}

// The document's window title from its form's "$WindowTitle" formula; empty when there is none.
std::string windowTitle(NRT_HANDLE db, NRT_HANDLE document) {
    const std::string form = itemText(document, "Form", kWindowTitleLimit);
    NRT_NOTEID formId = 0;
    NRT_HANDLE formNote = 0;
    // Each step runs only if the one before succeeded, and on this exit no form note is open, so
    // there is nothing to close.
    if (form.empty() || nrt_design_find(db, form.c_str(), NRT_NOTE_CLASS_FORM, &formId) != NRT_OK ||
        nrt_note_open(db, formId, 0, &formNote) != NRT_OK)
        return std::string();
    std::string title;
    uint16_t type = 0;
    NRT_HANDLE block = 0;
    uint32_t length = 0;
    // The value begins with a 2-byte type, so a shorter one has no formula to skip to.
    if (nrt_item_info(formNote, "$WindowTitle", 12, nullptr, &type, &block, &length) == NRT_OK &&
        type == NRT_TYPE_FORMULA && length >= 2) {
        const auto* value = static_cast<const uint8_t*>(nrt_mem_lock(block));
        NRT_HANDLE computation = 0;
        // A block that cannot be locked is given an error status of its own, which matches neither
        // branch below and leaves the title empty.
        const NRT_STATUS started = value != nullptr
                                       ? nrt_compute_start(0, value + 2, length - 2, &computation)
                                       : NRT_STATUS{NRT_ERR_INVALID_HANDLE};
        if (started == NRT_OK) {
            NRT_HANDLE result = 0;
            uint32_t resultLength = 0;
            // Set before the evaluation, so it remains if that fails or gives neither a text nor a
            // list with an entry.
            title = kUntitled;
            if (nrt_compute_evaluate(computation, document, &result, &resultLength, nullptr, nullptr,
                                     nullptr) == NRT_OK) {
                const auto* r = static_cast<const uint8_t*>(nrt_mem_lock(result));
                // The first two bytes are the type and the rest is text: a result of 7 bytes gives
                // a title of 5.
                if (r != nullptr && resultLength >= 2 && load16(r) == NRT_TYPE_TEXT) {
                    title.assign(reinterpret_cast<const char*>(r + 2), resultLength - 2);
                } else if (r != nullptr && resultLength >= 4 && load16(r) == NRT_TYPE_TEXT_LIST) {
                    // From a list only the first entry is used. The count after the type is
                    // checked first, since an empty list has no entry 0.
                    const char* entry = nullptr;
                    uint16_t entryLength = 0;
                    if (load16(r + 2) > 0 && nrt_text_list_entry(r + 2, 0, &entry, &entryLength) == NRT_OK)
                        title.assign(entry, entryLength);
                }
                if (r != nullptr) nrt_mem_unlock(result);
                nrt_mem_free(result);
            }
        } else if ((started & kCodeMask) == NRT_ERR_FORMULA_NOT_COMPILED && value != nullptr) {
            title.assign(reinterpret_cast<const char*>(value + 2), length - 2);
        }
        nrt_compute_stop(computation);
        // The block stays locked until the computation has stopped, because it was started on
        // bytes inside the block.
        if (value != nullptr) nrt_mem_unlock(block);
    }
    nrt_note_close(formNote);
    return std::string(cutUtf8(title, kWindowTitleLimit));
}

// Adds the link to the composition; the first failing status.
NRT_STATUS addLink(TaskState& s, NRT_HANDLE composition, const WorkArea& linked) {
    // The linked database's title line, read on its own area so no area's status moves.
    char info[NRT_DBINFO_SIZE] = {};
    NRT_STATUS status = nrt_db_info_get(linked.db, info);
    if (status != NRT_OK) return status;
    std::string_view title(info, strnlen(info, sizeof info));
    // Only the first line is the title. Without a line feed find gives npos, and substr then keeps
    // everything.
    title = title.substr(0, title.find('\n'));
    // The quote stays open because the next part begins by closing it: "Database 'Sales', View 'By
    // Date', Document 'Plan'".
    std::string comment = "Database '" + std::string(cutUtf8(title, kTitleLimit));
    NRT_REPLICA_INFO replica{};
    status = nrt_db_replica_info(linked.db, &replica);
    if (status != NRT_OK) return status;

    // The caller has already made sure through needView that the linked area has a view.
    ViewCursor* cursor = viewOf(s, linked);
    NRT_HANDLE viewNote = 0;
    status = nrt_note_open(linked.db, cursor->viewNoteId, 0, &viewNote);
    if (status != NRT_OK) return status;
    const std::string viewTitle = itemText(viewNote, "$TITLE", kTitleLimit);
    if (!viewTitle.empty()) comment += "', View '" + viewTitle;
    NRT_ORIGINATOR view{};
    status = nrt_note_header_get(viewNote, NRT_HEADER_ORIGINATOR, &view);
    // The view note is closed before either status is examined, so a failed header read does not
    // leak it; the read's status is reported first.
    const NRT_STATUS closed = nrt_note_close(viewNote);
    if (status != NRT_OK) return status;
    if (closed != NRT_OK) return closed;

    NRT_ORIGINATOR document{};
    status = nrt_note_header_get(linked.note, NRT_HEADER_ORIGINATOR, &document);
    if (status != NRT_OK) return status;
    // The form belongs to the linked document's database, whichever area is current.
    const std::string docTitle = windowTitle(linked.db, linked.note);
    if (!docTitle.empty()) comment += "', Document '" + docTitle + "'";
    uint8_t viewUnid[16];
    uint8_t noteUnid[16];
    // The first 16 bytes of an originator id are the universal id, which is the part a link
    // stores.
    std::memcpy(viewUnid, &view, sizeof viewUnid);
    std::memcpy(noteUnid, &document, sizeof noteUnid);
    return nrt_compose_add_doclink(composition, replica.id, viewUnid, noteUnid, comment.c_str(), 0);
}

} // namespace

// Target and linked area are given by number and need not be current. All checks come before the
// composition is opened, so a refused call leaves the field untouched.
BRL_EXPORT BRL_BOOL RichTextFieldAddDocLink(const char* field, int32_t target_area, int32_t linked_area,
                                            int32_t new_line) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea* target = areaAt(*s, target_area);
    WorkArea* linked = areaAt(*s, linked_area);
    if (target == nullptr || linked == nullptr) return kFalse;
    if (target->note == 0) {
        fail(*s, StatusNoNote, 1053, "RichTextFieldAddDocLink");
        return kFalse;
    }
    if (linked->note == 0) {
        fail(*s, StatusNoNote, 1054, "RichTextFieldAddDocLink");
        return kFalse;
    }
    if (needView(*s, *linked, "RichTextFieldAddDocLink") == nullptr) return kFalse;
    // A view position on a category row has no document behind it to link to.
    if ((linked->currentNoteId & NRT_NOTEID_CATEGORY) != 0) return kFalse;
    const std::string name = toRuntime(arg(field));
    NRT_HANDLE composition = 0;
    NRT_STATUS status = nrt_compose_open(target->note, name.c_str(), &composition);
    if (status == NRT_OK) {
        status = addLink(*s, composition, *linked);
        // The line break follows the link in the same composition, so both are stored or neither
        // is.
        if (status == NRT_OK && new_line != 0) {
            NRT_STYLE style{};
            nrt_style_init(&style);
            uint32_t styleId = 0;
            status = nrt_compose_define_style(composition, "", &style, &styleId);
            if (status == NRT_OK)
                status = nrt_compose_add_text(composition, styleId, kNewLine, sizeof kNewLine - 1,
                                              kNewLineOptions, nullptr);
        }
        if (status == NRT_OK) status = nrt_compose_close(composition, 0, 0, 0, 0);
        // Also reached when the close itself failed; whatever the error, the composition is given
        // up.
        if (status != NRT_OK) nrt_compose_discard(composition);
    }
    if (status != NRT_OK) {
        // The status goes to the current area, even when both areas named by the caller are
        // others.
        s->area().status = status;
        return kFalse;
    }
    return kTrue;
}
