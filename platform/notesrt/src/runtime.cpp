// Life cycle, handle table, memory blocks, fault injection, clock and the display entry point.
#include "internal.h"

#include <cstdio>
#include <pthread.h>

namespace nrt {

namespace {
// Keeps the state of the runtime: a handle table that owns the objects behind ids, the start and
// end of the runtime, memory blocks and the test hooks. Objects enter through Handles::add and
// leave through release(), which first lets go of what depends on them. nrt_start loads the
// settings and sets started, which nrt_end clears after releasing everything left in the table. A
// fork while started sets a flag in the child, and nrt_start refuses there until nrt_end has run.
constexpr uint32_t kSlotBits = 20;
// Serves as highest index and as index mask. An id is the generation in the upper 12 bits over the
// index: generation 3, slot 5 is 0x300005.
constexpr uint32_t kMaxSlots = (1u << kSlotBits) - 1;
constexpr uint16_t kMaxGen = 0xFFF;
// Freed slots wait in line this long before reuse, so a stale id does not soon name a new object.
constexpr size_t kReuseDelay = 4096;
constexpr uint32_t kMaxBlock = 512u * 1024u * 1024u;
} // namespace

Runtime g_runtime;

// Returns 0 when the table is full, and obj is then destroyed. 0 cannot name an object, because
// get refuses index 0.
NRT_HANDLE Handles::add(std::unique_ptr<Object> obj) {
    uint32_t index;
    if (free_.size() > kReuseDelay || (slots_.size() > kMaxSlots && !free_.empty())) {
        index = free_.front();
        free_.pop_front();
    } else if (slots_.size() <= kMaxSlots) {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        return 0;
    }
    Slot& s = slots_[index];
    s.obj = std::move(obj);
    return (static_cast<uint32_t>(s.gen) << kSlotBits) | index;
}

Object* Handles::get(NRT_HANDLE h) const {
    uint32_t index = h & kMaxSlots;
    if (index == 0 || index >= slots_.size()) return nullptr;
    const Slot& s = slots_[index];
    // A stale id fails here: take changed the slot's generation, so it no longer matches.
    if (s.gen != (h >> kSlotBits) || !s.obj) return nullptr;
    return s.obj.get();
}

std::unique_ptr<Object> Handles::take(NRT_HANDLE h) {
    if (!get(h)) return nullptr;
    uint32_t index = h & kMaxSlots;
    Slot& s = slots_[index];
    // Runs from 1 to kMaxGen and back to 1 (4095 % 4095 + 1), so a reused slot never has
    // generation 0.
    s.gen = static_cast<uint16_t>(s.gen % kMaxGen + 1);
    free_.push_back(index);
    return std::move(s.obj);
}

std::vector<NRT_HANDLE> Handles::live() const {
    std::vector<NRT_HANDLE> out;
    for (uint32_t i = 1; i < slots_.size(); ++i)
        if (slots_[i].obj) out.push_back((static_cast<uint32_t>(slots_[i].gen) << kSlotBits) | i);
    return out;
}

// Does nothing for an unknown id, and the cascade needs that: items may hold handle 0, and live()
// is a snapshot whose later ids may already be gone.
void release(NRT_HANDLE h) {
    Runtime& r = rt();
    Object* o = r.handles.get(h);
    if (!o) return;
    if (o->kind == Kind::Note) {
        for (const Item& it : static_cast<Note*>(o)->parsed_items()) {
            release(it.item_handle);
            release(it.value_handle);
        }
    } else if (o->kind == Kind::Database) {
        for (NRT_HANDLE dep : r.handles.live()) {
            Object* d = r.handles.get(dep);
            if (d && d->uses_database(h)) release(dep);
        }
    }
    // Runs while h still resolves; take then removes the object and its result, unused, destroys
    // it.
    o->on_release(h);
    r.handles.take(h);
}

void release_all() {
    Runtime& r = rt();
    // Notes and collections first, so the databases they read from close last.
    for (NRT_HANDLE h : r.handles.live()) {
        Object* o = r.handles.get(h);
        if (o && o->kind != Kind::Database) release(h);
    }
    for (NRT_HANDLE h : r.handles.live())
        release(h);
}

// A count of n makes the next n calls fail, then the entry goes.
NRT_STATUS take_fault(const char* op) {
    auto& faults = rt().faults;
    auto it = faults.find(op);
    if (it == faults.end()) return NRT_OK;
    NRT_STATUS s = it->second.status;
    if (--it->second.count == 0) faults.erase(it);
    return s;
}

namespace {
// Runs in the child after a fork and does no more than set a flag.
void mark_forked() {
    if (g_runtime.started) g_runtime.forked = true;
}
} // namespace

void display(const char* text, uint16_t kind) {
    Runtime& r = rt();
    if (!text) text = "";
    if (r.sink) {
        r.sink(text, kind, r.sink_context);
    } else {
        std::fprintf(stderr, "%s\n", text);
    }
}

} // namespace nrt

using namespace nrt;

extern "C" {

NRT_STATUS nrt_start(void) {
    Runtime& r = rt();
    // Before the started test, since the child inherits started as true.
    if (r.forked) return NRT_ERR_FORKED;
    if (r.started) return NRT_OK;
    // Registered once per process, as such a handler cannot be removed; a failure is remembered
    // too.
    static const bool watching_forks = pthread_atfork(nullptr, nullptr, mark_forked) == 0;
    if (!watching_forks) return NRT_ERR_OUT_OF_MEMORY;
    if (!r.faults.empty())
        if (NRT_STATUS s = take_fault("start")) return s;
    try {
        NRT_STATUS s = load_settings();
        if (s != NRT_OK) return s;
        r.started = true;
        return NRT_OK;
    } catch (const std::bad_alloc&) {
        return NRT_ERR_OUT_OF_MEMORY;
    } catch (...) {
        return NRT_ERR_BAD_SETTINGS;
    }
}

void nrt_end(void) {
    Runtime& r = rt();
    if (!r.started) return;
    if (r.forked) {
        // The inherited databases are told before release_all destroys them.
        for (NRT_HANDLE h : r.handles.live())
            if (Database* d = r.handles.get<Database>(h)) d->abandon();
        r.forked = false;
    }
    release_all();
    r.settings.clear();
    r.settings_lines.clear();
    r.settings_index.clear();
    r.started = false;
}

NRT_BOOL nrt_is_started(void) {
    return rt().started ? 1 : 0;
}

NRT_STATUS nrt_mem_alloc(uint16_t type, uint32_t size, NRT_HANDLE* out) {
    return api("mem_alloc", [&]() -> NRT_STATUS {
        if (!out) return NRT_ERR_INVALID_ARGUMENT;
        *out = 0;
        if (size > kMaxBlock) return NRT_ERR_OUT_OF_MEMORY;
        auto m = std::make_unique<MemBlock>();
        m->type = type;
        // At least one byte, so a block of size 0 still has storage; own_size keeps the requested
        // size.
        m->own.assign(size ? size : 1, 0);
        m->own_size = size;
        NRT_HANDLE h = rt().handles.add(std::move(m));
        if (!h) return NRT_ERR_OUT_OF_MEMORY;
        *out = h;
        return NRT_OK;
    });
}

void* nrt_mem_lock(NRT_HANDLE h) {
    return api_value("mem_lock", static_cast<void*>(nullptr), [&]() -> void* {
        MemBlock* m = rt().handles.get<MemBlock>(h);
        if (!m) return nullptr;
        ++m->locks;
        return m->ptr();
    });
}

NRT_STATUS nrt_mem_unlock(NRT_HANDLE h) {
    return api("mem_unlock", [&]() -> NRT_STATUS {
        MemBlock* m = rt().handles.get<MemBlock>(h);
        if (!m) return NRT_ERR_INVALID_HANDLE;
        if (m->locks == 0) return NRT_ERR_INVALID_ARGUMENT;
        --m->locks;
        return NRT_OK;
    });
}

NRT_STATUS nrt_mem_free(NRT_HANDLE h) {
    return api("mem_free", [&]() -> NRT_STATUS {
        MemBlock* m = rt().handles.get<MemBlock>(h);
        if (!m) return NRT_ERR_INVALID_HANDLE;
        // A block with an owner_note is not the caller's to free; releasing a note releases the
        // handles of its items.
        if (m->owner_note) return NRT_ERR_INVALID_ARGUMENT;
        release(h);
        return NRT_OK;
    });
}

uint32_t nrt_mem_size(NRT_HANDLE h) {
    return api_value("mem_size", uint32_t{0}, [&]() -> uint32_t {
        MemBlock* m = rt().handles.get<MemBlock>(h);
        return m ? m->size() : 0;
    });
}

void nrt_current_timedate(NRT_TIMEDATE* out) {
    if (!out) return;
    // There is no status to return, so failure shows as both parts missing.
    if (!rt().started || (!rt().faults.empty() && take_fault("current_timedate"))) {
        out->w[0] = NRT_NO_TIME;
        out->w[1] = NRT_NO_DATE;
        return;
    }
    *out = now();
}

// The pointer handed out may be kept past nrt_end, so started is tested at each call.
static void display_entry(const char* text, uint16_t kind) {
    if (rt().started) display(text, kind);
}

NRT_DISPLAY_FN nrt_get_entry_point(uint16_t selector) {
    return api_value("get_entry_point", static_cast<NRT_DISPLAY_FN>(nullptr), [&]() -> NRT_DISPLAY_FN {
        return selector == NRT_ENTRY_DISPLAY ? &display_entry : nullptr;
    });
}

void nrt_set_display_sink(NRT_DISPLAY_SINK sink, void* context) {
    rt().sink = sink;
    rt().sink_context = sink ? context : nullptr;
}

void nrt_test_fail(const char* operation, NRT_STATUS status, uint32_t count) {
    if (!operation) return;
    try {
        if (count == 0) {
            rt().faults.erase(operation);
            return;
        }
        // Status 0 would read as success, so the default takes its place.
        rt().faults[operation] =
            Fault{status ? status : static_cast<NRT_STATUS>(NRT_ERR_INJECTED_DEFAULT), count};
    } catch (...) {
    }
}

void nrt_test_clear_faults(void) {
    rt().faults.clear();
}

void nrt_test_limit_pages(uint32_t pages) {
    rt().page_limit = pages;
}

uint32_t nrt_test_mapped_blocks(void) {
    return static_cast<uint32_t>(mapped_blocks());
}

// Null lets the clock run again; the last frozen value stays stored but unused.
void nrt_test_freeze_clock(const NRT_TIMEDATE* td) {
    rt().clock_frozen = td != nullptr;
    if (td) rt().frozen_clock = *td;
}

void nrt_test_freeze_monotonic_clock(const int64_t* ms) {
    rt().monotonic_frozen = ms != nullptr;
    if (ms) rt().frozen_monotonic = *ms;
}

} // extern "C"
