// Text-list items of the open note of the current area.
#include "state.h"

using namespace brl;

namespace {

// Passed as the text length to the runtime's list calls in place of a real length, so the text
// ends at its NUL.
constexpr uint16_t kUpToNul = 0xFFFF;

// Common body of CreateTextList and AppendTextList, which differ in the runtime call and in the
// message shown on failure. It needs an open note in the current area.
bool writeList(const char* name, const char* entry, bool append, int messageId, const char* caption) {
    TaskState* s = enter();
    if (s == nullptr) return false;
    WorkArea& area = s->area();
    if (!needNote(*s, area, caption)) return false;
    const std::string item = toRuntime(arg(name));
    const std::string text = toRuntime(arg(entry));
    // Preset so that a name or text too long for a 16-bit length is reported like a runtime
    // failure, without calling the runtime.
    NRT_STATUS status = NRT_ERR_VALUE_TOO_LARGE;
    if (fits16(item.size()) && fits16(text.size())) {
        status = append ? nrt_item_append_text_list(area.note, item.c_str(), text.c_str(), kUpToNul, 1)
                        : nrt_item_set_text_list(area.note, item.c_str(), text.c_str(), kUpToNul);
    }
    if (status != NRT_OK) {
        fail(*s, status, messageId, caption, {arg(name)});
        return false;
    }
    return true;
}

} // namespace

BRL_EXPORT BRL_BOOL CreateTextList(const char* name, const char* entry) {
    return boolResult(writeList(name, entry, false, MsgTextListCreate, "CreateTextList"));
}

BRL_EXPORT BRL_BOOL AppendTextList(const char* name, const char* entry) {
    return boolResult(writeList(name, entry, true, MsgTextListAppend, "AppendTextList"));
}

BRL_EXPORT uint16_t GetTextListEntries(const char* name) {
    TaskState* s = enter();
    if (s == nullptr) return 0;
    WorkArea& area = s->area();
    if (!needNote(*s, area, "GetTextListEntries")) return 0;
    // Reports no failure of its own here: the runtime's count is handed on as it is.
    return nrt_item_get_text_list_count(area.note, toRuntime(arg(name)).c_str());
}

BRL_EXPORT const char* GetTextListEntry(const char* name, int32_t position) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    WorkArea& area = s->area();
    if (!needNote(*s, area, "GetTextListEntry")) return emptyText();
    const std::string item = toRuntime(arg(name));
    // Looks the item up before counting, so that a missing item is reported with its own status
    // and message and not as a bad position.
    if (!fits16(item.size()) || nrt_item_info(area.note, item.c_str(), static_cast<uint16_t>(item.size()),
                                              nullptr, nullptr, nullptr, nullptr) != NRT_OK) {
        fail(*s, StatusItemNotFound, MsgListEntryNotFound, "GetTextListEntry", {arg(name)});
        return emptyText();
    }
    const uint16_t count = nrt_item_get_text_list_count(area.note, item.c_str());
    // Positions run from 1 to the count: with three entries 1 to 3 pass, while 0, 4 and negative
    // numbers are reported with status 0.
    if (position <= 0 || position > count) {
        fail(*s, 0, MsgListPosition, "GetTextListEntry", {arg(name)});
        return emptyText();
    }
    char* buffer = scratch(*s);
    uint16_t length = 0;
    // Callers count entries from 1 and the runtime from 0, so position 1 asks for entry 0. The
    // check above keeps the subtraction from going below 0 and the cast from cutting the number.
    if (!nrt_item_get_text_list_entry(area.note, item.c_str(), static_cast<uint16_t>(position - 1), buffer,
                                      kScratchCapacity, &length))
        return emptyText();
    // The reported length is capped at 65534, one less than the buffer's capacity, before the text
    // is translated into the result buffer.
    return textResult(*s, std::string_view(buffer, std::min<std::size_t>(length, kScratchCapacity - 1u)));
}
