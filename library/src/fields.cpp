// Items (fields) of the open note of the current area.
#include "state.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

using namespace brl;

namespace {

constexpr uint16_t kTimeTextCapacity = 80;

// The name in the runtime's character set; false (and a status of the
// caller's choice) when it is too long for the runtime.
bool runtimeName(std::string_view name, std::string& out) {
    // The converted text is what counts, since conversion may change its length and the runtime
    // takes lengths as 16-bit numbers.
    out = toRuntime(name);
    return fits16(out.size());
}

// The length test comes first because the cast would shorten a longer name: 65541 would become 5
// and the lookup would be for another name. The null arguments ask for existence only.
bool itemPresent(NRT_HANDLE note, const std::string& name) {
    return fits16(name.size()) && nrt_item_info(note, name.c_str(), static_cast<uint16_t>(name.size()),
                                                nullptr, nullptr, nullptr, nullptr) == NRT_OK;
}

// Gives one digit only for codes 0 to 9; a larger code would yield some other character.
char typeDigit(uint16_t valueType) {
    return static_cast<char>('0' + typeCode(valueType));
}

// The number of an item, or false after reporting why there is none.
bool readNumber(TaskState& s, WorkArea& area, const char* name, const char* caption, double& value) {
    std::string item;
    // A name too long for the runtime cannot belong to an item, so it is reported as not found.
    if (!runtimeName(arg(name), item) || !itemPresent(area.note, item)) {
        fail(s, StatusItemNotFound, MsgNumberNotFound, caption, {arg(name)});
        return false;
    }
    // The item exists at this point, so a failure concerns its value, and a different message says
    // so.
    if (!nrt_item_get_number(area.note, item.c_str(), &value)) {
        fail(s, 0, MsgNumberRead, caption, {arg(name)});
        return false;
    }
    return true;
}

// "%.12f" with a decimal comma, trailing zeros and a bare comma dropped.
std::string numberText(double value) {
    // Large enough for any double: a sign, 309 digits, the point and 12 decimals make 323
    // characters.
    char buffer[500];
    // Unlike printf, to_chars ignores the locale, so the separator searched for below is a point
    // on every system.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 12);
    std::string text = r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string();
    const std::size_t point = text.find('.');
    // Infinity and NaN are written without a point and are returned as they are.
    if (point == std::string::npos) return text;
    text[point] = ',';
    std::size_t end = text.size();
    // The trailing zeros go first, then the comma if nothing is left behind it: 12.5 passes
    // through "12,500000000000" to "12,5", and 3 through "3,000000000000" to "3".
    while (end > point + 1 && text[end - 1] == '0')
        --end;
    if (end == point + 1) --end;
    text.resize(end);
    return text;
}

// Takes a pointer so that both exported setters can share it. A null value keeps the
// invalid-argument status set below, and a name that is too long gets its own status; both are
// reported without touching the note.
bool setNumber(TaskState& s, const char* name, const double* value, const char* caption) {
    WorkArea& area = s.area();
    if (!needNote(s, area, caption)) return false;
    std::string item;
    NRT_STATUS status = NRT_ERR_INVALID_ARGUMENT;
    if (value != nullptr) {
        status = runtimeName(arg(name), item) ? nrt_item_set_number(area.note, item.c_str(), value)
                                              : NRT_STATUS{NRT_ERR_VALUE_TOO_LARGE};
    }
    if (status != NRT_OK) {
        fail(s, status, MsgNumberWrite, caption, {arg(name)});
        return false;
    }
    return true;
}

} // namespace

namespace brl {

// Writes to the current area's note without checking that one is open, so callers must do that
// first, as SetTextField does with needNote and DesignNoteCreate by storing its new note.
bool setTextItem(TaskState& s, std::string_view name, std::string_view text, const char* caption,
                 int messageId) {
    WorkArea& area = s.area();
    std::string item;
    std::string value = toRuntime(text);
    // A NUL separates the lines of a stored text; a carriage return has no place in it.
    for (char& c : value) {
        // Done after the character set conversion, on the bytes that will be stored. A Windows
        // line end in "a\r\nb" becomes a space and a NUL between a and b.
        if (c == '\n')
            c = '\0';
        else if (c == '\r')
            c = ' ';
    }
    // Stands when either the name or the text is too long, in which case the runtime is not
    // called.
    NRT_STATUS status = NRT_ERR_VALUE_TOO_LARGE;
    if (runtimeName(name, item) && fits16(value.size())) {
        // The length is passed along because the value may contain NULs, which would otherwise end
        // it early.
        status =
            nrt_item_set_text(area.note, item.c_str(), value.data(), static_cast<uint16_t>(value.size()));
    }
    if (status != NRT_OK) {
        fail(s, status, messageId, caption, {name});
        return false;
    }
    return true;
}

// One buffer per task state, grown on first use and then reused. Every read through it overwrites
// the one before, so a view of it must be copied if it has to survive another read.
char* scratch(TaskState& s) {
    if (s.scratch.size() < kScratchCapacity) s.scratch.resize(kScratchCapacity);
    return s.scratch.data();
}

// The counterpart of setTextItem: stored NULs come back as line feeds. The view lies in the
// scratch buffer, is not terminated, and lasts until the next read.
std::string_view readItemText(TaskState& s, NRT_HANDLE note, const std::string& runtimeName) {
    char* buffer = scratch(s);
    uint32_t full = 0;
    const uint16_t length = nrt_item_get_text(note, runtimeName.c_str(), buffer, kScratchCapacity, &full);
    std::string_view text(buffer, length);
    // A text cut by the runtime loses its last character whole, never half of it.
    if (full > length) text = text.substr(0, completeUtf8Length(text));
    // Each round searches only what lies behind the last replacement. At the end of the text the
    // remaining size is 0 and memchr gives null, which ends the loop.
    for (char* nul = buffer;
         (nul = static_cast<char*>(
              std::memchr(nul, '\0', text.size() - static_cast<std::size_t>(nul - buffer)))) != nullptr;)
        *nul++ = '\n';
    return text;
}

} // namespace brl

BRL_EXPORT BRL_BOOL FieldIsPresent(const char* name) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    if (!needNote(*s, area, "FieldIsPresent")) return kFalse;
    // A name too long for the runtime is answered with false, with no error reported.
    return boolResult(itemPresent(area.note, toRuntime(arg(name))));
}

namespace {
// The text result of an item's text as readItemText reads it (text: in the scratch buffer, as read,
// before the line ends), made in one pass with the line ends and the character set check. Most
// texts need no translation: they are answered from the scratch buffer itself, which holds them
// until the next call as the text result would.
const char* itemTextResult(TaskState& s, char* text, std::size_t length) {
    // Collects the bits of all bytes in the same pass that replaces the NULs. The top bit ends up
    // set exactly when some byte is outside ASCII.
    unsigned char bits = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        bits |= c;
        text[i] = c == 0 ? '\n' : static_cast<char>(c);
    }
    // Only such a text needs the translation; pure ASCII reads the same in either character set.
    if ((bits & 0x80) != 0) return textResult(s, std::string_view(text, length));
    // A terminator fits only if the text leaves a byte free. One that fills the buffer completely
    // is copied to a string, which brings its own.
    if (length < kScratchCapacity) {
        text[length] = '\0';
        return text;
    }
    s.text.assign(text, length);
    return s.text.c_str();
}
} // namespace

BRL_EXPORT const char* GetTextField(const char* name) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    WorkArea& area = s->area();
    if (!needNote(*s, area, "GetTextField")) return emptyText();
    const std::string item = toRuntime(arg(name));
    char* buffer = scratch(*s);
    uint32_t full = 0;
    std::size_t length = nrt_item_get_text(area.note, item.c_str(), buffer, kScratchCapacity, &full);
    // A text cut by the runtime loses its last character whole, never half of it.
    if (full > length) length = completeUtf8Length(std::string_view(buffer, length));
    // Only an empty answer can mean a missing item; one lookup tells which.
    if (length == 0 && !itemPresent(area.note, item)) {
        fail(*s, StatusItemNotFound, MsgTextRead, "GetTextField", {arg(name)});
        return emptyText();
    }
    // The raw length is handed over with the NULs still in place, because itemTextResult replaces
    // them itself.
    return itemTextResult(*s, buffer, length);
}

BRL_EXPORT BRL_BOOL SetTextField(const char* name, const char* text) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    // setTextItem relies on an open note, so this check has to come first.
    if (!needNote(*s, s->area(), "SetTextField")) return kFalse;
    return boolResult(setTextItem(*s, arg(name), arg(text), "SetTextField"));
}

BRL_EXPORT const char* GetTimeDateField(const char* name) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    WorkArea& area = s->area();
    if (!needNote(*s, area, "GetTimeDatetField")) return emptyText();
    const std::string item = toRuntime(arg(name));
    NRT_TIMEDATE td{};
    // A failed typed read is told apart from a missing item only when it happens.
    if (!nrt_item_get_time(area.note, item.c_str(), &td)) {
        if (!itemPresent(area.note, item))
            fail(*s, StatusItemNotFound, MsgFieldNotFound, "GetTimeDateField", {arg(name)});
        else
            fail(*s, 0, MsgTimeDateRead, "GetTimeDateField", {arg(name)});
        return emptyText();
    }
    char text[kTimeTextCapacity + 1] = {};
    uint16_t length = 0;
    const NRT_STATUS status = nrt_timedate_to_text(nullptr, nullptr, &td, text, kTimeTextCapacity, &length);
    if (status != NRT_OK) {
        fail(*s, status, MsgTimeDateConvert, "GetTimeDateField");
        return emptyText();
    }
    // Capping the length keeps the view inside the buffer, whatever the conversion reports.
    return textResult(*s, std::string_view(text, std::min<uint16_t>(length, kTimeTextCapacity)));
}

// The text is parsed before the item is touched, so an unreadable time leaves the field with its
// old value.
BRL_EXPORT BRL_BOOL SetTimeDateField(const char* name, const char* text) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    if (!needNote(*s, area, "SetTimeDatetField")) return kFalse;
    const std::string value = toRuntime(arg(text));
    NRT_TIMEDATE td{};
    // Stands for a text too long to be passed on, which is thus reported as a bad time.
    NRT_STATUS status = NRT_ERR_BAD_TIMEDATE;
    if (fits16(value.size())) {
        // The conversion takes the address of the pointer and may move it, so it gets a copy of
        // its own.
        const char* cursor = value.c_str();
        status = nrt_text_to_timedate(nullptr, nullptr, &cursor, static_cast<uint16_t>(value.size()), &td);
    }
    if (status != NRT_OK) {
        fail(*s, status, MsgTimeDateConvert, "SetTimeDateField");
        return kFalse;
    }
    std::string item;
    status = runtimeName(arg(name), item) ? nrt_item_set_time(area.note, item.c_str(), &td)
                                          : NRT_STATUS{NRT_ERR_VALUE_TOO_LARGE};
    if (status != NRT_OK) {
        fail(*s, status, MsgTimeDateWrite, "SetTimeDateField", {arg(name)});
        return kFalse;
    }
    return kTrue;
}

BRL_EXPORT const char* GetNumberString(const char* name) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    WorkArea& area = s->area();
    if (!needNote(*s, area, "GetNumberString")) return emptyText();
    double value = 0;
    if (!readNumber(*s, area, name, "GetNumberString", value)) return emptyText();
    // Kept in the state because the returned pointer must outlive this function's local strings.
    s->number = numberText(value);
    return s->number.c_str();
}

// Zero is both a valid answer and the result of every failure, so only the reported error tells
// the two apart.
BRL_EXPORT int32_t GetNumberInteger(const char* name) {
    TaskState* s = enter();
    if (s == nullptr) return 0;
    WorkArea& area = s->area();
    if (!needNote(*s, area, "GetNumberInteger")) return 0;
    double value = 0;
    if (!readNumber(*s, area, name, "GetNumberInteger", value)) return 0;
    // Only numbers whose integer part is a 32-bit integer have an answer.
    if (std::isnan(value)) {
        fail(*s, NRT_ERR_BAD_NUMBER, MsgNumberRead, "GetNumberInteger", {arg(name)});
        return 0;
    }
    // The fraction goes first, toward zero, so 2147483647.9 is still accepted as 2147483647, and
    // -2.7 gives -2.
    const double truncated = std::trunc(value);
    if (truncated < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        truncated > static_cast<double>(std::numeric_limits<int32_t>::max())) {
        fail(*s, NRT_ERR_VALUE_TOO_LARGE, MsgNumberRead, "GetNumberInteger", {arg(name)});
        return 0;
    }
    // The range test makes this conversion defined; out of range, its behavior would be undefined.
    return static_cast<int32_t>(truncated);
}

BRL_EXPORT BRL_BOOL SetNumberField(const char* name, double value) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    // The address of a parameter cannot be null, so the null case in setNumber arises only through
    // SetNumberField2.
    return boolResult(setNumber(*s, name, &value, "SetNumberField"));
}

BRL_EXPORT BRL_BOOL SetNumberField2(const char* name, const double* value) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    return boolResult(setNumber(*s, name, value, "SetNumberField2"));
}

// Copies between two areas given by number, neither of which has to be current. Each is checked
// for an open note with a message of its own, so the caller learns which side is lacking.
BRL_EXPORT BRL_BOOL FieldCopy(const char* name, int32_t source_area, int32_t destination_area) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea* from = areaAt(*s, source_area);
    WorkArea* to = areaAt(*s, destination_area);
    if (from == nullptr || to == nullptr) return kFalse;
    if (from->note == 0) {
        fail(*s, StatusNoNote, MsgNoSourceNote, "FieldCopy");
        return kFalse;
    }
    if (to->note == 0) {
        fail(*s, StatusNoNote, MsgNoDestinationNote, "FieldCopy");
        return kFalse;
    }
    std::string item;
    NRT_HANDLE block = 0;
    // Remains if the name is too long, so that case shares the error report of a failed lookup.
    NRT_STATUS status = NRT_ERR_VALUE_TOO_LARGE;
    if (runtimeName(arg(name), item)) {
        // Only the item's block is asked for; it is all the copy needs to find the source.
        status = nrt_item_info(from->note, item.c_str(), static_cast<uint16_t>(item.size()), &block, nullptr,
                               nullptr, nullptr);
    }
    if (status != NRT_OK) {
        fail(*s, status, MsgFieldInfo, "FieldCopy", {arg(name)});
        return kFalse;
    }
    status = nrt_item_copy(to->note, block);
    if (status != NRT_OK) {
        fail(*s, status, MsgFieldCopy, "FieldCopy", {arg(name)});
        return kFalse;
    }
    return kTrue;
}

BRL_EXPORT BRL_BOOL FieldDelete(const char* name) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    if (!needNote(*s, area, "FieldDelete")) return kFalse;
    const std::string item = toRuntime(arg(name));
    // Deleting a missing item counts as success, so a repeated call also gives true. The check
    // covers the name's length as well, which keeps the cast below exact.
    if (!itemPresent(area.note, item)) return kTrue;
    const NRT_STATUS status = nrt_item_delete(area.note, item.c_str(), static_cast<uint16_t>(item.size()));
    if (status != NRT_OK) {
        fail(*s, status, MsgFieldDelete, "FieldDelete", {arg(name)});
        return kFalse;
    }
    return kTrue;
}

BRL_EXPORT const char* GetNoteFields(void) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    WorkArea& area = s->area();
    if (!needNote(*s, area, "GetNoteFields")) return emptyText();
    s->result.clear();
    // The lambda captures nothing so that it can serve as a plain function pointer; the output
    // string reaches it through the scan's parameter.
    const auto append = [](void* param, const char* itemName, uint16_t nameLength, uint16_t,
                           uint16_t valueType, const void*, uint32_t) -> NRT_STATUS {
        std::string& out = *static_cast<std::string*>(param);
        // The name comes with its length, and exactly that many characters are taken rather than
        // relying on a terminator.
        out.append(itemName, nameLength);
        out += ';';
        // Each item gives its name and a type digit, both followed by a semicolon, so a reader
        // takes the list two parts at a time.
        out += typeDigit(valueType);
        out += ';';
        return NRT_OK;
    };
    const NRT_STATUS status = nrt_item_scan(area.note, append, &s->result);
    // A scan that fails partway gives the empty text, so a partial list is not mistaken for a
    // complete one.
    if (status != NRT_OK) {
        fail(*s, status, MsgFieldScan, "GetNoteFields");
        return emptyText();
    }
    return textResult(*s, s->result);
}
