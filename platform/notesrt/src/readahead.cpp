// A VFS over SQLite's default one whose database files can read ahead while a view build scans them.
//
// A scan asks for one page at a time, and on this system a read call costs more than copying the
// page. While read-ahead is on, a page read right after the previous one fetches the next
// kChunkBytes in one call and serves the pages that follow from them. It is on only inside the
// scan's read transaction: there SQLite's locks keep every page it reads from the database file
// unchanged (in WAL mode a checkpoint never overwrites a page a reader's snapshot takes from the
// file), and the chunk is dropped when the scan ends.
#include "internal.h"

#include <mutex>

namespace nrt {

namespace {

constexpr int kReadAheadOp = 0x4E525401; // file control opcode of ours: int* (1 on, 0 off)
constexpr int kChunkBytes = 256 * 1024;

struct File {
    sqlite3_file base;
    sqlite3_file* real; // the default VFS's file, right after this struct
    bool main_db;
    bool on;
    sqlite3_int64 next; // where the last read through this file ended
};

// One chunk for the process: the runtime runs on one thread, and one scan at a time reads ahead.
struct Chunk {
    const File* owner = nullptr;
    sqlite3_int64 offset = 0;
    int len = 0;
    std::unique_ptr<uint8_t[]> bytes;
};
Chunk g_chunk;

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs{};
sqlite3_io_methods g_io{};

File* file(sqlite3_file* f) {
    return reinterpret_cast<File*>(f);
}
sqlite3_file* real(sqlite3_file* f) {
    return file(f)->real;
}

void drop_chunk(const File* f) {
    if (g_chunk.owner == f) g_chunk.owner = nullptr;
}

int x_close(sqlite3_file* f) {
    drop_chunk(file(f));
    return real(f)->pMethods->xClose(real(f));
}

int x_read(sqlite3_file* f, void* out, int amt, sqlite3_int64 off) {
    File* p = file(f);
    sqlite3_file* r = p->real;
    if (!p->on || amt <= 0 || amt > kChunkBytes) return r->pMethods->xRead(r, out, amt, off);
    const bool sequential = off == p->next;
    p->next = off + amt;
    if (g_chunk.owner == p && off >= g_chunk.offset && off + amt <= g_chunk.offset + g_chunk.len) {
        std::memcpy(out, g_chunk.bytes.get() + (off - g_chunk.offset), static_cast<size_t>(amt));
        return SQLITE_OK;
    }
    // Pages read out of order (a b-tree's inner pages) are read alone: a chunk would go to waste.
    if (!sequential) return r->pMethods->xRead(r, out, amt, off);
    sqlite3_int64 size = 0;
    if (r->pMethods->xFileSize(r, &size) != SQLITE_OK || size - off < amt)
        return r->pMethods->xRead(r, out, amt, off);
    const int len = static_cast<int>(std::min<sqlite3_int64>(kChunkBytes, size - off));
    if (!g_chunk.bytes) g_chunk.bytes.reset(new (std::nothrow) uint8_t[kChunkBytes]);
    g_chunk.owner = nullptr;
    if (!g_chunk.bytes || r->pMethods->xRead(r, g_chunk.bytes.get(), len, off) != SQLITE_OK)
        return r->pMethods->xRead(r, out, amt, off);
    g_chunk.owner = p;
    g_chunk.offset = off;
    g_chunk.len = len;
    std::memcpy(out, g_chunk.bytes.get(), static_cast<size_t>(amt));
    return SQLITE_OK;
}

int x_write(sqlite3_file* f, const void* in, int amt, sqlite3_int64 off) {
    drop_chunk(file(f));
    return real(f)->pMethods->xWrite(real(f), in, amt, off);
}

int x_truncate(sqlite3_file* f, sqlite3_int64 size) {
    drop_chunk(file(f));
    return real(f)->pMethods->xTruncate(real(f), size);
}

int x_sync(sqlite3_file* f, int flags) {
    return real(f)->pMethods->xSync(real(f), flags);
}

int x_file_size(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
}

int x_lock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xLock(real(f), level);
}

int x_unlock(sqlite3_file* f, int level) {
    drop_chunk(file(f));
    return real(f)->pMethods->xUnlock(real(f), level);
}

int x_check_reserved_lock(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}

int x_file_control(sqlite3_file* f, int op, void* arg) {
    File* p = file(f);
    if (op == kReadAheadOp) {
        if (!p->main_db) return SQLITE_NOTFOUND;
        p->on = *static_cast<int*>(arg) != 0;
        p->next = -1;
        drop_chunk(p);
        return SQLITE_OK;
    }
    return p->real->pMethods->xFileControl(p->real, op, arg);
}

int x_sector_size(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}

int x_device_characteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}

int x_shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
}

int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}

void x_shm_barrier(sqlite3_file* f) {
    real(f)->pMethods->xShmBarrier(real(f));
}

int x_shm_unmap(sqlite3_file* f, int delete_flag) {
    return real(f)->pMethods->xShmUnmap(real(f), delete_flag);
}

int x_fetch(sqlite3_file* f, sqlite3_int64 off, int amt, void** out) {
    return real(f)->pMethods->xFetch(real(f), off, amt, out);
}

int x_unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
    return real(f)->pMethods->xUnfetch(real(f), off, p);
}

int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
    File* p = file(f);
    p->base.pMethods = nullptr;
    p->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<uint8_t*>(f) + sizeof(File));
    p->main_db = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    p->on = false;
    p->next = -1;
    p->real->pMethods = nullptr;
    int rc = g_real->xOpen(g_real, name, p->real, flags, out_flags);
    if (rc != SQLITE_OK) {
        if (p->real->pMethods) p->real->pMethods->xClose(p->real);
        return rc;
    }
    // SQLite calls no method past the version the default file declares.
    static sqlite3_io_methods io[4];
    const int version = std::min(p->real->pMethods->iVersion, 3);
    sqlite3_io_methods& ours = io[version];
    ours = g_io;
    ours.iVersion = version;
    p->base.pMethods = &ours;
    return SQLITE_OK;
}

} // namespace

const char* read_ahead_vfs() {
    static std::once_flag once;
    static const char* name = nullptr;
    std::call_once(once, [] {
        g_real = sqlite3_vfs_find(nullptr);
        if (!g_real) return;
        g_io = sqlite3_io_methods{3,
                                  x_close,
                                  x_read,
                                  x_write,
                                  x_truncate,
                                  x_sync,
                                  x_file_size,
                                  x_lock,
                                  x_unlock,
                                  x_check_reserved_lock,
                                  x_file_control,
                                  x_sector_size,
                                  x_device_characteristics,
                                  x_shm_map,
                                  x_shm_lock,
                                  x_shm_barrier,
                                  x_shm_unmap,
                                  x_fetch,
                                  x_unfetch};
        // Everything but opening is the default VFS's own, with its data.
        g_vfs = *g_real;
        g_vfs.pNext = nullptr;
        g_vfs.zName = "notesrt-read-ahead";
        g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
        g_vfs.xOpen = x_open;
        if (sqlite3_vfs_register(&g_vfs, 0) == SQLITE_OK) name = g_vfs.zName;
    });
    return name;
}

void read_ahead(sqlite3* db, bool on) {
    int flag = on ? 1 : 0;
    sqlite3_file_control(db, "main", kReadAheadOp, &flag);
}

} // namespace nrt
