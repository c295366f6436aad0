// Work areas: selection, aliases and raw access to an area's handles.
#include "state.h"

#include <cstring>

using namespace brl;

namespace brl {

void areaCloseAll(TaskState& s) {
    // Every area is tried, also after a failing close; each failure reports as DBClose does.
    for (int32_t i = 0; i < kAreaCount; ++i) {
        // dbClose reports failures through the state, so the current area moves along with the
        // loop and a failure's status lands in the area that did not close.
        s.current = i;
        // Status is kept per area; without this an old error would still show after a close that
        // worked.
        s.area().status = 0;
        dbClose(s, s.area());
    }
    s.current = 0;
}

} // namespace brl

BRL_EXPORT BRL_BOOL AreaSelect(int32_t area) {
    TaskState* s = enter();
    if (s == nullptr || areaAt(*s, area) == nullptr) return kFalse;
    s->current = area;
    return kTrue;
}

BRL_EXPORT BRL_BOOL AreaCloseAll(void) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    // areaCloseAll gives no result, so BRL_TRUE says that every area was tried, not that every
    // database closed.
    areaCloseAll(*s);
    return kTrue;
}

BRL_EXPORT int32_t CurrentArea(void) {
    TaskState* s = enter();
    return s != nullptr ? s->current : -1;
}

BRL_EXPORT BRL_BOOL IsUsed(int32_t area) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    const WorkArea* a = areaAt(*s, area);
    // An area number out of range counts as used, so a caller looking for a free area is never
    // sent to one that does not exist. The null test must stay first, as it guards the access to
    // db.
    return boolResult(a == nullptr || a->db != 0);
}

BRL_EXPORT BRL_BOOL SetAlias(const char* alias) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    char* stored = s->area().alias;
    std::memset(stored, 0, kAliasLength + 1);
    copyBounded(stored, kAliasLength + 1, arg(alias));
    return kTrue;
}

BRL_EXPORT const char* GetAlias(void) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    return s->area().alias;
}

BRL_EXPORT int32_t AreaNumber(const char* alias) {
    TaskState* s = enter();
    if (s == nullptr) return -1;
    const std::string_view wanted = arg(alias);
    // A stored alias is never longer than kAliasLength, so a longer text cannot match, not even
    // the one that was given to SetAlias and cut there.
    if (wanted.size() > kAliasLength) return -1;
    for (int32_t i = 0; i < kAreaCount; ++i) {
        if (wanted == std::string_view(s->areas[static_cast<std::size_t>(i)].alias)) return i;
    }
    return -1;
}

BRL_EXPORT BRL_BOOL SetDBHandle(uint32_t handle) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    // Only the number changes: a database open before stays open in the runtime, and the area's
    // view and note keep their values. A later DBOpen or DBClose closes whatever handle is set
    // here.
    s->area().db = handle;
    return kTrue;
}

BRL_EXPORT uint32_t GetDBHandle(void) {
    TaskState* s = enter();
    return s != nullptr ? s->area().db : 0;
}

BRL_EXPORT BRL_BOOL SetViewPointer(uint32_t view) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    s->area().view = view;
    return kTrue;
}

BRL_EXPORT uint32_t GetViewPointer(void) {
    TaskState* s = enter();
    return s != nullptr ? s->area().view : 0;
}

BRL_EXPORT BRL_BOOL SetNoteHandle(uint32_t handle) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    s->area().note = handle;
    return kTrue;
}

BRL_EXPORT uint32_t GetNoteHandle(void) {
    TaskState* s = enter();
    return s != nullptr ? s->area().note : 0;
}
