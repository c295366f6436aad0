// Views of the current area: the collection, its read rows and the cursor over them.
#include "state.h"

#include <charconv>
#include <cstdio>
#include <limits>

using namespace brl;

namespace {

// Starts at 1 because 0 in an area's view field means no view. It lives outside the task state, so
// numbering goes on when a state is dropped and created again.
uint32_t g_nextCursorId = 1;

constexpr uint32_t kSummaryMask = NRT_READ_NOTEID | NRT_READ_SUMMARY;
constexpr uint32_t kIdsMask = NRT_READ_NOTEID;
constexpr std::size_t kTableHeader = 4; // total length and item count
constexpr uint16_t kTimeTextCapacity = 80;

// Unlocks and frees the read buffers and forgets the rows together, since the rows' summary
// pointers lead into those buffers. The collection stays open; closing it is the caller's part.
void releaseRows(ViewCursor& c) {
    for (const NRT_HANDLE block : c.blocks) {
        nrt_mem_unlock(block);
        nrt_mem_free(block);
    }
    c.blocks.clear();
    c.rows.clear();
    c.summariesPending = false;
    c.currentRow = -1;
    c.bof = true;
    c.eof = true;
}

// Indexes the rows of one read buffer from row `first` on, adding them or, with `summaries` over
// rows read before, giving them their summaries; false when the buffer does not hold them whole or
// names other notes.
bool indexRows(ViewCursor& c, std::size_t first, const uint8_t* data, std::size_t size, uint32_t count,
               bool summaries) {
    // A start row below the number held means a second pass that fills in summaries; otherwise the
    // rows must continue exactly where the held ones end. With 10 rows held and a start of 4, a
    // buffer may bring at most 6.
    const bool known = first < c.rows.size();
    if (known ? count > c.rows.size() - first : first != c.rows.size()) return false;
    if (!known) c.rows.reserve(c.rows.size() + count);
    std::size_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // The offset moves on only after a check that the bytes exist, so this unsigned
        // subtraction cannot wrap.
        if (size - at < 4) return false;
        ViewRow row;
        row.id = load32(data + at);
        at += 4;
        if (summaries) {
            if (size - at < kTableHeader) return false;
            const std::size_t total = load16(data + at);
            const std::size_t items = load16(data + at + 2);
            // The total covers the header, the length table and the values. A table of 3 items
            // therefore needs at least 4 + 6 = 10 bytes and must end within the buffer. The single
            // value lengths are checked later, in RowItems::value.
            if (total < kTableHeader + 2 * items || total > size - at) return false;
            // Points into the locked buffer without copying, so the buffer has to stay locked as
            // long as the row is kept.
            row.summary = data + at;
            row.summaryLength = static_cast<uint32_t>(total);
            at += total;
        }
        if (!known) {
            c.rows.push_back(row);
        } else {
            ViewRow& had = c.rows[first + i];
            // Summaries are matched to rows by place, so a different id here means that the two
            // reads did not see the same sequence. Taking the summary would show one document's
            // values under another's id.
            if (had.id != row.id) return false;
            had = row;
        }
    }
    return true;
}

// Reads rows from `start` on, `wanted` of them (NRT_READ_ALL: to the end), into the cursor: new rows
// when it holds none, else the summaries of the rows it holds. False after a failed read, with the
// runtime's status in `status` (0 for a buffer that does not fit the rows).
bool readRows(ViewCursor& c, const NRT_COLLECTION_POSITION& start, uint32_t wanted, bool summaries,
              NRT_STATUS& status) {
    const uint32_t mask = summaries ? kSummaryMask : kIdsMask;
    // Read until the runtime has nothing more, so no row is lost to a buffer limit.
    uint32_t total = 0;
    while (wanted == NRT_READ_ALL || total < wanted) {
        NRT_COLLECTION_POSITION position = start;
        // Each round starts from the original position, moved on by the rows already taken: from
        // 1, after 100 rows, the next read begins at 101.
        position.tumbler[0] = start.tumbler[0] + total;
        const uint32_t count = wanted == NRT_READ_ALL ? NRT_READ_ALL : wanted - total;
        NRT_HANDLE buffer = 0;
        uint32_t read = 0;
        status = nrt_collection_read(c.collection, &position, 0, 0, NRT_NAVIGATE_NEXT, count, mask, &buffer,
                                     nullptr, nullptr, &read, nullptr);
        if (status != NRT_OK) {
            // This buffer is not yet in the cursor's list, so releaseRows would never free it.
            if (buffer != 0) nrt_mem_free(buffer);
            return false;
        }
        // The end of the data is a success even when fewer rows came than were wanted.
        if (buffer == 0) break;
        // Recorded before it is checked, so that releaseRows also frees a buffer whose contents
        // are rejected below.
        c.blocks.push_back(buffer);
        const auto* data = static_cast<const uint8_t*>(nrt_mem_lock(buffer));
        if (data == nullptr || !indexRows(c, total, data, nrt_mem_size(buffer), read, summaries)) {
            // The runtime reported success for this read, so a buffer that cannot be locked or
            // indexed gets an error status here.
            status = NRT_ERR_IO;
            return false;
        }
        // Without this stop a read that brings no rows would be repeated from the same position
        // without end.
        if (read == 0) break;
        total += read;
    }
    return true;
}

// Moves to a row (or to none when there are no rows); the note is closed first.
void moveTo(WorkArea& area, ViewCursor& c, int32_t row) {
    // The row argument is ignored when there are no rows, so callers may pass 0 or the -1 that
    // comes from an empty count.
    if (c.rows.empty()) {
        c.bof = true;
        c.eof = true;
        c.currentRow = -1;
        area.currentNoteId = 0;
        return;
    }
    // Standing on the first or last row does not set these flags; with rows present, it takes a
    // Skip beyond an end.
    c.bof = false;
    c.eof = false;
    c.currentRow = row;
    area.currentNoteId = c.rows[static_cast<std::size_t>(row)].id;
}

// Common body of ViewReadEntries and ViewReadEntriesIds: closes the note, drops the old rows,
// finds the start, reads the ids and moves to the first row. Finding no rows without an error is
// still a success and leaves the cursor on no row.
bool readEntries(TaskState& s, const char* key, bool summaries, const char* caption) {
    WorkArea& area = s.area();
    ViewCursor* c = needView(s, area, caption);
    if (c == nullptr) return false;
    // Done before anything is released, so if the note cannot be closed the old rows and the
    // current row stay usable.
    if (!noteClose(s, area)) return false;
    // Whatever happens below, no rows of an earlier read survive.
    releaseRows(*c);
    area.currentNoteId = 0;

    NRT_COLLECTION_POSITION start{};
    uint32_t wanted = NRT_READ_ALL;
    if (arg(key).empty()) {
        // Without a key the read starts at the first entry of the top level and runs to the end.
        start.level = 0;
        start.tumbler[0] = 1;
    } else {
        uint32_t matches = 0;
        const NRT_STATUS status = nrt_collection_find(c->collection, toRuntime(arg(key)).c_str(),
                                                      NRT_FIND_FIRST_EQUAL, &start, &matches);
        if (status != NRT_OK) {
            fail(s, status, MsgKeyNotFound, caption);
            return false;
        }
        // Limits the read to the entries that match the key: with 3 matches the loop in readRows
        // stops after 3 rows.
        wanted = matches;
    }
    c->position = start;

    NRT_STATUS status = NRT_OK;
    // Reads ids alone even when summaries were asked for; fetchSummaries gets them later from the
    // start position stored below.
    if (!readRows(*c, start, wanted, false, status)) {
        releaseRows(*c);
        fail(s, status, MsgIdsRead, caption);
        return false;
    }
    c->summariesPending = summaries && !c->rows.empty();
    c->summaryStart = start;
    // The row item functions test for -1 and give no values after a read of ids alone.
    area.summaryFlag = summaries ? -1 : 0;
    moveTo(area, *c, 0);
    return true;
}

// The summary table of the current row with the value lengths, or nullptr.
struct RowItems {
    // These pointers lead into the cursor's locked buffers and are valid until its rows are
    // released.
    const uint8_t* table = nullptr;
    uint16_t count = 0;
    const uint8_t* values = nullptr;
    uint32_t tableLength = 0;

    // Value n (from 1) with its type; false when it lies outside the table.
    bool value(int32_t n, const uint8_t*& data, uint16_t& length) const {
        // Values have no offsets of their own, so the start of one is the sum of the lengths
        // before it: with lengths 10, 4 and 6, value 3 begins 14 bytes in. The caller must keep n
        // within the item count, because the length table is read here without checking that.
        const uint8_t* at = values;
        const uint8_t* end = table + tableLength;
        for (int32_t i = 1; i <= n; ++i) {
            const uint16_t l = load16(table + kTableHeader + 2 * static_cast<std::size_t>(i - 1));
            if (static_cast<std::size_t>(end - at) < l) return false;
            if (i == n) {
                data = at;
                length = l;
                return true;
            }
            at += l;
        }
        return false;
    }
};

// Fetches the summaries of the rows read when they still wait; a failed fetch is reported under
// `caption` and leaves every row without values.
void fetchSummaries(TaskState& s, ViewCursor& c, const char* caption) {
    if (!c.summariesPending) return;
    // Cleared before the read, so a failed fetch is reported once and not repeated at each later
    // question about a value.
    c.summariesPending = false;
    NRT_STATUS status = NRT_OK;
    // The rows are already held, so this pass attaches summaries to them and adds none.
    if (!readRows(c, c.summaryStart, static_cast<uint32_t>(c.rows.size()), true, status)) {
        // A failure may come after some buffers were indexed; clearing all pointers keeps the rows
        // from ending up with values in part.
        for (ViewRow& row : c.rows)
            row.summary = nullptr;
        fail(s, status, MsgIdsRead, caption);
    }
}

// The summary table of the current row.
RowItems rowItems(TaskState& s, ViewCursor& c, const char* caption) {
    // Returned unfilled when there is no current row or no summary; its count of 0 then makes the
    // callers' range checks refuse any item number.
    RowItems items;
    if (c.currentRow < 0 || c.currentRow >= c.rowsRead()) return items;
    fetchSummaries(s, c, caption);
    const ViewRow& row = c.rows[static_cast<std::size_t>(c.currentRow)];
    if (row.summary == nullptr) return items;
    items.table = row.summary;
    items.tableLength = row.summaryLength;
    items.count = load16(row.summary + 2);
    // The values follow the 4-byte header and 2 bytes of length per item, so with 3 items they
    // begin at byte 10.
    items.values = row.summary + kTableHeader + 2 * std::size_t{items.count};
    return items;
}

std::string formatFixed(double value, int decimals) {
    // Wide enough for the largest double with the six decimals used here: a sign, 309 digits, the
    // point and 6 decimals make 317 characters. The conversion takes no account of the locale, so
    // the decimal sign is a point.
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return {};
    return std::string(buffer, r.ptr);
}

// Value text of a row item, in the runtime's character set.
std::string valueText(const uint8_t* value, uint16_t length) {
    // A value starts with its 2-byte type, and the data takes up the rest: a length of 10 leaves 8
    // bytes, just enough for a number.
    if (length < 2) return {};
    const uint16_t type = load16(value);
    const uint8_t* data = value + 2;
    const std::size_t size = length - 2u;
    switch (type) {
    case NRT_TYPE_NUMBER: {
        if (size < sizeof(double)) return {};
        double number = 0;
        // Copied because the data may lie at an address not aligned for a double.
        std::memcpy(&number, data, sizeof number);
        // Six decimals are written even for whole numbers, so 2 becomes "2.000000".
        return formatFixed(number, 6);
    }
    case NRT_TYPE_NUMBER_RANGE:
        // Ranges of numbers give this fixed word in place of their contents.
        return "TYPE_NUMBER_RANGE";
    case NRT_TYPE_TIME: {
        if (size < sizeof(NRT_TIMEDATE)) return {};
        NRT_TIMEDATE td{};
        std::memcpy(&td, data, sizeof td);
        char text[kTimeTextCapacity + 1] = {};
        uint16_t textLength = 0;
        if (nrt_timedate_to_text(nullptr, nullptr, &td, text, kTimeTextCapacity, &textLength) != NRT_OK)
            return {};
        return std::string(text, std::min<std::size_t>(textLength, kTimeTextCapacity));
    }
    case NRT_TYPE_TEXT:
        return std::string(reinterpret_cast<const char*>(data), size);
    case NRT_TYPE_TEXT_LIST: {
        // The list must lie whole inside the value before the runtime walks it.
        if (!walkTextList(data, size, [](std::string_view) { return true; })) return {};
        const uint16_t count = load16(data);
        std::string joined;
        for (uint16_t i = 0; i < count; ++i) {
            // The comma depends on the position alone, so an empty or unreadable entry keeps its
            // place: "a", "" and "c" give "a,,c".
            if (i > 0) joined += ',';
            const char* entry = nullptr;
            uint16_t entryLength = 0;
            if (nrt_text_list_entry(data, i, &entry, &entryLength) == NRT_OK && entry != nullptr)
                joined.append(entry, entryLength);
        }
        return joined;
    }
    default:
        // Types without a case above give an empty text, among them time ranges, although typeCode
        // has a code for those.
        return {};
    }
}

} // namespace

namespace brl {

int32_t typeCode(uint16_t valueType) {
    switch (valueType) {
    case NRT_TYPE_ERROR:
        return BRL_TYPE_ERROR;
    case NRT_TYPE_NUMBER:
        return BRL_TYPE_NUMBER;
    case NRT_TYPE_NUMBER_RANGE:
        return BRL_TYPE_NUMBER_RANGE;
    case NRT_TYPE_TIME:
        return BRL_TYPE_TIME;
    case NRT_TYPE_TIME_RANGE:
        return BRL_TYPE_TIME_RANGE;
    case NRT_TYPE_TEXT:
        return BRL_TYPE_TEXT;
    case NRT_TYPE_TEXT_LIST:
        return BRL_TYPE_TEXT_LIST;
    default:
        return BRL_TYPE_OTHER;
    }
}

// Areas hold an id and not a pointer, so an id whose cursor has been removed gives nullptr here
// and not a dangling pointer.
ViewCursor* viewOf(TaskState& s, const WorkArea& area) {
    if (area.view == 0) return nullptr;
    const auto it = s.cursors.find(area.view);
    return it != s.cursors.end() ? it->second.get() : nullptr;
}

ViewCursor* needView(TaskState& s, const WorkArea& area, const char* caption) {
    ViewCursor* c = viewOf(s, area);
    if (c == nullptr) fail(s, StatusNoView, MsgNoView, caption);
    return c;
}

// Does not close the collection; viewClose does that first and then calls this.
void freeCursor(TaskState& s, uint32_t id) {
    const auto it = s.cursors.find(id);
    if (it == s.cursors.end()) return;
    releaseRows(*it->second);
    s.cursors.erase(it);
}

// Closes without looking at the notes or the status of each close. Areas keep their old view ids,
// which viewOf then no longer finds.
void releaseAllCursors(TaskState& s) {
    for (auto& entry : s.cursors) {
        releaseRows(*entry.second);
        if (entry.second->collection != 0) nrt_collection_close(entry.second->collection);
    }
    s.cursors.clear();
}

bool viewClose(TaskState& s, WorkArea& area) {
    ViewCursor* c = viewOf(s, area);
    if (c == nullptr) {
        // Nothing to close counts as success, and an id left over from a removed cursor is
        // cleared.
        area.view = 0;
        return true;
    }
    // The note goes first; if it cannot be closed, the view stays open with its rows.
    if (!noteClose(s, area)) return false;
    const NRT_STATUS status = nrt_collection_close(c->collection);
    // A collection the runtime no longer knows (its database was closed) is gone already.
    if (status != NRT_OK && status != NRT_ERR_INVALID_HANDLE) {
        // The cursor stays in place after this failure, so the close can be tried again.
        fail(s, status, MsgViewClose, "ViewClose");
        return false;
    }
    c->collection = 0;
    area.currentNoteId = 0;
    freeCursor(s, area.view);
    area.view = 0;
    return true;
}

} // namespace brl

BRL_EXPORT BRL_BOOL ViewOpen(const char* name) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    if (!needDatabase(*s, area, "ViewOpen")) return kFalse;

    area.viewSearchFlag = false;
    // Captures nothing, so it converts to the plain function pointer the runtime expects; the area
    // reaches it through the param argument. The search tells whether the database holds any view
    // at all, and the flag records a match.
    const auto found = [](void* param, const NRT_SEARCH_MATCH*, const void*, uint32_t) -> NRT_STATUS {
        static_cast<WorkArea*>(param)->viewSearchFlag = true;
        return NRT_OK;
    };
    NRT_STATUS status =
        nrt_db_search(area.db, nullptr, nullptr, 0, NRT_NOTE_CLASS_VIEW, nullptr, found, &area, nullptr);
    if (status != NRT_OK || !area.viewSearchFlag) {
        fail(*s, status, MsgViewOpen, "ViewOpen", {arg(name)});
        return kFalse;
    }
    NRT_NOTEID viewId = 0;
    // The name is looked up while the old view is still open, so an unknown name leaves that view
    // and its rows untouched.
    status = nrt_design_find(area.db, toRuntime(arg(name)).c_str(), NRT_NOTE_CLASS_VIEW, &viewId);
    if (status != NRT_OK) {
        fail(*s, status, MsgViewOpen, "ViewOpen", {arg(name)});
        return kFalse;
    }

    // From here on the old view is gone: if opening the new collection fails, the area is left
    // with no view.
    if (!viewClose(*s, area)) return kFalse;
    auto cursor = std::make_unique<ViewCursor>();
    cursor->viewNoteId = viewId;
    area.currentNoteId = 0;
    status = nrt_collection_open(area.db, area.db, viewId, 0, 0, &cursor->collection, nullptr);
    if (status != NRT_OK) {
        // The cursor is dropped here; the area never refers to it.
        fail(*s, status, MsgCollectionOpen, "ViewOpen");
        return kFalse;
    }
    const uint32_t id = g_nextCursorId++;
    // After the highest 32-bit id the counter wraps to 0, which would read as no view, so it goes
    // on at 1.
    if (g_nextCursorId == 0) g_nextCursorId = 1;
    s->cursors.emplace(id, std::move(cursor));
    area.view = id;
    return kTrue;
}

BRL_EXPORT BRL_BOOL ViewUpdate(void) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    ViewCursor* c = needView(*s, s->area(), "ViewUpdate");
    if (c == nullptr) return kFalse;
    // The rows read keep the values they had when read, not the rebuilt view's.
    fetchSummaries(*s, *c, "ViewUpdate");
    const NRT_STATUS status = nrt_collection_update(c->collection);
    if (status != NRT_OK) {
        fail(*s, status, MsgViewUpdate, "ViewUpdate");
        return kFalse;
    }
    return kTrue;
}

BRL_EXPORT BRL_BOOL ViewClose(void) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    return boolResult(viewClose(*s, s->area()));
}

BRL_EXPORT BRL_BOOL ViewReadEntries(const char* key) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    // Asking for summaries here just marks them as wanted; a failure to read them shows up at the
    // first question about a row's values or in ViewUpdate.
    return boolResult(readEntries(*s, key, true, "ViewReadEntries"));
}

BRL_EXPORT BRL_BOOL ViewReadEntriesIds(const char* key) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    return boolResult(readEntries(*s, key, false, "ViewReadEntriesIds"));
}

BRL_EXPORT BRL_BOOL Skip(int32_t rows) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    ViewCursor* c = needView(*s, area, "Skip");
    if (c == nullptr) return kFalse;
    if (rows == 0) return kTrue;
    // Added in 64 bits, because a large step from a row above 0 would overflow 32 bits.
    const int64_t target = int64_t{c->currentRow} + rows;
    if (target < 0) {
        // A step beyond either end sets the flag and leaves the row and the note id as they were.
        // With 10 rows and the cursor on row 8, Skip(3) aims at 11, sets eof and stays on 8.
        c->bof = true;
        return kFalse;
    }
    c->bof = false;
    if (target > int64_t{c->rowsRead()} - 1) {
        c->eof = true;
        return kFalse;
    }
    c->eof = false;
    // The open note belongs to the row being left, so the cursor does not move unless it closes.
    if (!noteClose(*s, area)) return kFalse;
    c->currentRow = static_cast<int32_t>(target);
    area.currentNoteId = c->rows[static_cast<std::size_t>(target)].id;
    return kTrue;
}

BRL_EXPORT BRL_BOOL GoTopOfView(void) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    ViewCursor* c = needView(*s, area, "GoTopOfView");
    if (c == nullptr || !noteClose(*s, area)) return kFalse;
    moveTo(area, *c, 0);
    return kTrue;
}

BRL_EXPORT BRL_BOOL GoEndOfView(void) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    ViewCursor* c = needView(*s, area, "GoEndOfView");
    if (c == nullptr || !noteClose(*s, area)) return kFalse;
    // With no rows this passes -1; moveTo then selects no row, and the call still succeeds.
    moveTo(area, *c, c->rowsRead() - 1);
    return kTrue;
}

BRL_EXPORT BRL_BOOL TopOfView(void) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    const ViewCursor* c = needView(*s, s->area(), "TopOfView");
    if (c == nullptr) return kFalse;
    // The row count is tested as well because Skip can clear bof on a cursor without rows.
    return boolResult(c->bof || c->rowsRead() == 0);
}

BRL_EXPORT BRL_BOOL EndOfView(void) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    const ViewCursor* c = needView(*s, s->area(), "EndOfView");
    if (c == nullptr) return kFalse;
    return boolResult(c->eof || c->rowsRead() == 0);
}

BRL_EXPORT BRL_BOOL IsCategory(void) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    if (needView(*s, area, "IsCategory") == nullptr) return kFalse;
    // The runtime marks categories by a bit in the entry's id, so no summary is needed. With no
    // current row the id is 0 and the answer is false.
    return boolResult((area.currentNoteId & NRT_NOTEID_CATEGORY) != 0);
}

BRL_EXPORT int32_t ViewGetRowItemCount(void) {
    TaskState* s = enter();
    if (s == nullptr) return 0;
    WorkArea& area = s->area();
    ViewCursor* c = needView(*s, area, "ViewGetRowItemCount");
    if (c == nullptr || area.summaryFlag != -1) return 0;
    const RowItems items = rowItems(*s, *c, "ViewGetRowItemCount");
    int32_t known = 0;
    // Values of an unknown type or too short to hold a type are not counted but keep their number.
    // With text, an unknown type and a number the count is 2, yet the number is item 3 for
    // ViewGetRowItemType and ViewGetRowItemValue.
    for (int32_t i = 1; i <= items.count; ++i) {
        const uint8_t* value = nullptr;
        uint16_t length = 0;
        if (!items.value(i, value, length)) break;
        if (length >= 2 && typeCode(load16(value)) != BRL_TYPE_OTHER) ++known;
    }
    return known;
}

BRL_EXPORT int32_t ViewGetRowItemType(int32_t item) {
    TaskState* s = enter();
    if (s == nullptr) return 0;
    WorkArea& area = s->area();
    ViewCursor* c = needView(*s, area, "ViewGetRowItemType");
    if (c == nullptr || area.summaryFlag != -1) return 0;
    const RowItems items = rowItems(*s, *c, "ViewGetRowItemType");
    const uint8_t* value = nullptr;
    uint16_t length = 0;
    // The range tests must come before the call to value, which reads the length table at the
    // given number. A 0 covers a missing item as well as a missing view or missing summaries.
    if (item < 1 || item > items.count || !items.value(item, value, length) || length < 2) return 0;
    return typeCode(load16(value));
}

BRL_EXPORT const char* ViewGetRowItemValue(int32_t item) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    WorkArea& area = s->area();
    ViewCursor* c = needView(*s, area, "ViewGetRowItemValue");
    // A null result means no view, a read without summaries or an item outside the row; an empty
    // text stands for no state, no current row or a value with no text form.
    if (c == nullptr || area.summaryFlag != -1) return nullptr;
    if (c->currentRow < 0) return emptyText();
    const RowItems items = rowItems(*s, *c, "ViewGetRowItemValue");
    const uint8_t* value = nullptr;
    uint16_t length = 0;
    if (item < 1 || item > items.count || !items.value(item, value, length)) return nullptr;
    return textResult(*s, valueText(value, length));
}
