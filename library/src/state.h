// The library's one process-wide state and the helpers every entry point uses.
#pragma once

#include "brellin32.h"
#include "messages.h"
#include "notesrt/notesrt.h"
#include "textlist.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#define BRL_EXPORT extern "C" BRELLIN32_API

namespace brl {

constexpr BRL_BOOL kTrue = BRL_TRUE;
constexpr BRL_BOOL kFalse = BRL_FALSE;
constexpr BRL_BOOL boolResult(bool ok) {
    return ok ? kTrue : kFalse;
}

constexpr int kAreaCount = 10;
constexpr std::size_t kAliasLength = 20;
constexpr uint16_t kCodeMask = 0x3FFF;

// Statuses of the library's own.
constexpr uint16_t StatusPathNotFound = NRT_LIB_PATH_NOT_FOUND;
constexpr uint16_t StatusOutOfMemory = NRT_LIB_OUT_OF_MEMORY;
constexpr uint16_t StatusNoNote = NRT_LIB_NO_NOTE;
constexpr uint16_t StatusNoDatabase = NRT_LIB_NO_DATABASE;
constexpr uint16_t StatusBadListIndex = NRT_LIB_BAD_LIST_INDEX;
constexpr uint16_t StatusNoView = NRT_LIB_NO_VIEW;
constexpr uint16_t StatusItemNotFound = NRT_LIB_FIELD_NOT_FOUND;

// Captions of the boxes.
inline constexpr const char* kProductCaption = "Zorvane Ferrundel V2.0";
inline constexpr const char* kStartCaption = "Zorvane Sundrel : InitNotes";

// One row of a view as read: its note id and, for reads with summaries, its
// summary table (total length, item count, value lengths, values).
struct ViewRow {
    NRT_NOTEID id = 0;
    const uint8_t* summary = nullptr;
    uint32_t summaryLength = 0;
};

// An open view: its collection and the rows of the last read. The read
// buffers stay locked while the cursor holds them.
struct ViewCursor {
    NRT_NOTEID viewNoteId = 0;
    NRT_HANDLE collection = 0;
    NRT_COLLECTION_POSITION position{};
    int32_t currentRow = -1;
    std::vector<ViewRow> rows;
    std::vector<NRT_HANDLE> blocks;
    bool bof = true;
    bool eof = true;
    // The rows were read with summaries, which are fetched only when a row's values are first
    // asked for: a walk over the documents alone never needs them.
    bool summariesPending = false;
    NRT_COLLECTION_POSITION summaryStart{};

    int32_t rowsRead() const { return static_cast<int32_t>(rows.size()); }
};

struct WorkArea {
    NRT_HANDLE db = 0;
    bool viewSearchFlag = false;
    uint32_t view = 0; // id of a ViewCursor in TaskState::cursors; 0 = none
    int32_t summaryFlag = 0;
    NRT_HANDLE note = 0;
    NRT_NOTEID currentNoteId = 0;
    uint16_t status = 0;
    char alias[kAliasLength + 1] = {};
    // The field definitions the record callbacks were handed: names (forms only), data types and
    // flags words, each as an entry of its list.
    TextListBuffer fieldNames;
    TextListBuffer fieldTypes;
    TextListBuffer fieldFlags;
};

struct TaskState {
    std::array<WorkArea, kAreaCount> areas{};
    int32_t current = 0;
    bool runtimeStarted = false;
    int32_t debug = 0;
    uint16_t updateFlags = 0;

    // Result buffers: a text result stays valid until the next call that
    // writes the same buffer.
    std::string text;          // translated text results
    std::string result;        // list results
    std::string number;        // GetNumberString
    std::string ini;           // GetIniEntry
    std::vector<char> scratch; // item texts as read, before translation; sized once

    std::unordered_map<uint32_t, std::unique_ptr<ViewCursor>> cursors;

    WorkArea& area() { return areas[static_cast<std::size_t>(current)]; }
};

// The state, or nullptr before InitNotes and after TermNotes.
TaskState* state();
TaskState* createState();
void dropState();

// The language of messages: survives the end of a state.
bool englishMessages();
void setEnglishMessages(bool english);

// The entry prologue: without a state shows MsgNoState and answers
// nullptr; otherwise clears the current area's status and answers the state.
TaskState* enter();
// Only the missing-state check, for entry points that must leave the status.
TaskState* enterKeepingStatus();
// Shows MsgNoState (for entry points that check the state themselves).
void reportMissingState();

// Stores the status in the current area, formats the message with the
// arguments and shows it in Debug mode with the caption's name.
void fail(TaskState& s, uint16_t status, int messageId, const char* caption,
          std::initializer_list<std::string_view> args = {});

// The message of an id in the current language, formatted with the
// arguments; cut to what the message buffer holds.
std::string formatMessage(int messageId, std::initializer_list<std::string_view> args);
// A warning box with OK.
void showWarning(const std::string& text, const char* caption);

// The text of a status (its error code), in the caller's character set.
std::string statusText(uint16_t status);

// A caller's text: NULL counts as empty.
inline std::string_view arg(const char* text) {
    return text != nullptr ? std::string_view(text) : std::string_view();
}

// Character translation. Inputs are translated into locals of the call, so a
// converted input is never overwritten by the next conversion.
std::string toRuntime(std::string_view text);
void toNative(std::string_view text, std::string& out);
// Translates into the text result buffer and returns it.
const char* textResult(TaskState& s, std::string_view runtimeText);
const char* emptyText();

// Length of a name or text for a 16-bit runtime argument; false when too long.
bool fits16(std::size_t length);

// Cuts a text to at most maxBytes without splitting a UTF-8 character.
std::string_view cutUtf8(std::string_view text, std::size_t maxBytes);
// Length of the text without an incomplete UTF-8 character at its end.
std::size_t completeUtf8Length(std::string_view text);
// Bounded copy into a fixed buffer, cut at a character boundary, NUL-terminated.
void copyBounded(char* dst, std::size_t capacity, std::string_view src);

// ASCII and Latin-1 letters compared without regard to case.
bool equalsNoCase(std::string_view a, std::string_view b);
bool startsWithNoCase(std::string_view text, std::string_view prefix);

// The type code (BRL_TYPE_*) of a runtime value type.
int32_t typeCode(uint16_t valueType);

// Flags of a field definition in a form or shared field, as the record callbacks read them.
enum FieldFlag : uint16_t {
    kFieldAuthors = 0x0001,
    kFieldNames = 0x0004,
    kFieldReaders = 0x0010,
    kFieldHidden = 0x0800, // not taken into a form's field lists
};
// The item flags the callbacks keep for a field: always kItemFlagsBase, and the item flag of each
// names kind the field holds.
constexpr uint16_t kItemFlagsBase = 0x0010;
constexpr uint16_t kItemAuthors = 0x0020;
static_assert(NRT_ITEM_NAMES == 0x0040 && NRT_ITEM_READERS == 0x0400);

// Views: the area's open view, or nullptr.
ViewCursor* viewOf(TaskState& s, const WorkArea& area);
void freeCursor(TaskState& s, uint32_t id);

// Shared steps of the families, without prologue.
bool noteClose(TaskState& s, WorkArea& area);
bool viewClose(TaskState& s, WorkArea& area);
bool dbClose(TaskState& s, WorkArea& area);
void releaseAllCursors(TaskState& s);
void areaCloseAll(TaskState& s);
bool setMode(TaskState& s, std::string_view key, std::string_view value);
const char* getNoteInfo(TaskState& s, std::string_view what, const char* caption);
const char* getNames(TaskState& s, std::string_view noteClass, const char* caption);
// Writes a text item of the open note; failures report with MsgTextWrite (or
// the given message) and the caption.
bool setTextItem(TaskState& s, std::string_view name, std::string_view text, const char* caption,
                 int messageId = MsgTextWrite);
// The scratch buffer, sized for the longest item value the runtime holds.
char* scratch(TaskState& s);
constexpr uint16_t kScratchCapacity = 0xFFFF;
// Reads an item as text into the scratch buffer (runtime character set);
// lines of a text are separated by "\n".
std::string_view readItemText(TaskState& s, NRT_HANDLE note, const std::string& runtimeName);
// Needs an open database / view / note in the area; reports the status and
// MsgNoDatabase, MsgNoView or MsgNoNote with the caption when it is missing.
bool needDatabase(TaskState& s, const WorkArea& area, const char* caption, int messageId = MsgNoDatabase);
ViewCursor* needView(TaskState& s, const WorkArea& area, const char* caption);
bool needNote(TaskState& s, const WorkArea& area, const char* caption);

// Unaligned little-endian reads from runtime buffers.
inline uint16_t load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The area for an area number, or nullptr outside 0..9.
WorkArea* areaAt(TaskState& s, int32_t number);

} // namespace brl
