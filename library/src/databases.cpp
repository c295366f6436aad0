// Databases of the current area: open, close, create, delete, info text and replica id.
#include "state.h"

#include <cstdio>
#include <cstring>

using namespace brl;

namespace {

constexpr uint16_t kDatabaseClass = 0xFF01;
// One byte of this is held back from the search call, so the found path always ends in a NUL.
constexpr uint16_t kFoundPathCapacity = 4096;

// "XXXXXXXX:XXXXXXXX", hexadecimal digits in any case.
bool parseReplicaId(std::string_view text, uint32_t& first, uint32_t& second) {
    // The exact length makes the access to text[8] and both substr calls valid, and it limits each
    // half to eight digits, which fill 32 bits without overflow.
    if (text.size() != 17 || text[8] != ':') return false;
    auto parse = [](std::string_view digits, uint32_t& out) {
        out = 0;
        for (const char c : digits) {
            uint32_t v = 0;
            if (c >= '0' && c <= '9')
                v = static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v = static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v = static_cast<uint32_t>(c - 'A' + 10);
            else
                return false;
            // Each digit shifts the earlier ones up by four bits: "1A" gives 1, then 16 + 10 = 26.
            out = (out << 4) | v;
        }
        return true;
    };
    // The second half is parsed only when the first is good. After a false result the outputs may
    // hold part of a number and must not be used.
    return parse(text.substr(0, 8), first) && parse(text.substr(9, 8), second);
}

} // namespace

namespace brl {

bool needDatabase(TaskState& s, const WorkArea& area, const char* caption, int messageId) {
    if (area.db != 0) return true;
    fail(s, StatusNoDatabase, messageId, caption);
    return false;
}

// View and note belong to the database, so they are closed before it. The area's handle is cleared
// only at the end, which is why a non-zero db after a failure still names the database to close.
// With no database open, view and note are left as they are.
bool dbClose(TaskState& s, WorkArea& area) {
    if (area.db == 0) return true;
    // A failed close of the view or note keeps the database open, so the caller can retry.
    if (!viewClose(s, area)) return false;
    if (!noteClose(s, area)) return false;
    const NRT_STATUS status = nrt_db_close(area.db);
    // A handle the runtime no longer knows has nothing left to close.
    if (status != NRT_OK && status != NRT_ERR_INVALID_HANDLE) {
        fail(s, status, MsgDbClose, "DBClose");
        return false;
    }
    area.db = 0;
    // Note ids mean something only within their database, so the id must not outlive it.
    area.currentNoteId = 0;
    return true;
}

} // namespace brl

BRL_EXPORT BRL_BOOL DBOpen(const char* path) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    // Opening over a database that would not close would lose its handle.
    if (!dbClose(*s, area)) return kFalse;
    // The handle is stored in the area only after a successful open. As dbClose has already
    // cleared db, a failed open leaves the area without a database.
    NRT_HANDLE db = 0;
    const NRT_STATUS status = nrt_db_open(toRuntime(arg(path)).c_str(), &db);
    if (status != NRT_OK) {
        fail(*s, status, MsgDbOpen, "DBOpen", {arg(path)});
        return kFalse;
    }
    area.db = db;
    return kTrue;
}

BRL_EXPORT BRL_BOOL DBClose(void) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    return boolResult(dbClose(*s, s->area()));
}

BRL_EXPORT BRL_BOOL DBCreate(const char* path) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    const NRT_STATUS status = nrt_db_create(toRuntime(arg(path)).c_str(), kDatabaseClass, 0);
    if (status != NRT_OK) {
        fail(*s, status, MsgDbCreate, "DBCreate", {arg(path)});
        return kFalse;
    }
    return kTrue;
}

BRL_EXPORT BRL_BOOL DBDelete(const char* path) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    const NRT_STATUS status = nrt_db_delete(toRuntime(arg(path)).c_str());
    if (status != NRT_OK) {
        fail(*s, status, MsgDbDelete, "DBDelete", {arg(path)});
        return kFalse;
    }
    return kTrue;
}

BRL_EXPORT const char* GetDBTitle(void) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    WorkArea& area = s->area();
    if (!needDatabase(*s, area, "GetDBTitle")) return emptyText();
    char info[NRT_DBINFO_SIZE] = {};
    const NRT_STATUS status = nrt_db_info_get(area.db, info);
    if (status != NRT_OK) {
        fail(*s, status, MsgDbInfoRead, "GetDBTitle");
        return emptyText();
    }
    // An info text that fills the whole buffer would have no end without this.
    info[NRT_DBINFO_SIZE - 1] = '\0';
    return textResult(*s, info);
}

BRL_EXPORT BRL_BOOL SetDBTitle(const char* title) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    WorkArea& area = s->area();
    if (!needDatabase(*s, area, "SetDBTitle")) return kFalse;
    // The title is the first line of the info text; the lines after it stay.
    char info[NRT_DBINFO_SIZE] = {};
    // The info text is written back as a whole, so it has to be read first. If the read fails
    // nothing is written, as the lines after the title would be lost.
    NRT_STATUS status = nrt_db_info_get(area.db, info);
    if (status != NRT_OK) {
        fail(*s, status, MsgDbTitleWrite, "SetDBTitle");
        return kFalse;
    }
    info[NRT_DBINFO_SIZE - 1] = '\0';
    const std::string_view old(info);
    const std::size_t lineEnd = old.find('\n');
    // The rest keeps its leading line break, so it can be joined directly. With "Old\nMore" and
    // the new title "New", rest is "\nMore" and the result "New\nMore". Without a line break the
    // rest is empty and the whole text is replaced.
    const std::string_view rest =
        lineEnd != std::string_view::npos ? old.substr(lineEnd) : std::string_view();
    // A title too long for the info text is cut, not the lines after it.
    std::string combined(cutUtf8(toRuntime(arg(title)), NRT_DBINFO_SIZE - 1 - rest.size()));
    combined += rest;
    char buffer[NRT_DBINFO_SIZE] = {};
    copyBounded(buffer, sizeof buffer, combined);
    status = nrt_db_info_put(area.db, buffer);
    if (status != NRT_OK) {
        fail(*s, status, MsgDbTitleWrite, "SetDBTitle");
        return kFalse;
    }
    return kTrue;
}

BRL_EXPORT const char* GetDBReplicaID(void) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    WorkArea& area = s->area();
    if (!needDatabase(*s, area, "GetDBReplicaID")) return emptyText();
    NRT_REPLICA_INFO replica{};
    const NRT_STATUS status = nrt_db_replica_info(area.db, &replica);
    if (status != NRT_OK) {
        area.status = status;
        // A failed call may have filled part of the structure; resetting it makes the answer all
        // zeros. The caller gets that text and not an empty one, so only the status tells of the
        // failure.
        replica = NRT_REPLICA_INFO{};
    }
    // Eight digits, the colon, eight digits and the NUL take 18 bytes.
    char text[24];
    // The second word is printed first: id[1] = 0xAB and id[0] = 1 give "000000AB:00000001".
    // FindDBByReplicaID reads the halves back in the same order, so the two must change together.
    std::snprintf(text, sizeof text, "%08X:%08X", static_cast<unsigned>(replica.id[1]),
                  static_cast<unsigned>(replica.id[0]));
    s->text = text;
    return s->text.c_str();
}

BRL_EXPORT const char* FindDBByReplicaID(const char* path, const char* replica_id) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    const std::string pathText(arg(path));
    NRT_HANDLE db = 0;
    if (nrt_db_open(pathText.c_str(), &db) != NRT_OK) {
        fail(*s, StatusPathNotFound, MsgPathNotFound, "FindDBByReplicaID", {pathText});
        return emptyText();
    }
    NRT_TIMEDATE replica{};
    // Starting with an error sends an id that does not parse down the same path as a search that
    // finds nothing.
    NRT_STATUS status = NRT_ERR_INVALID_ARGUMENT;
    std::string found(kFoundPathCapacity, '\0');
    if (parseReplicaId(arg(replica_id), replica.w[1], replica.w[0])) {
        status = nrt_db_find_by_replica(db, &replica, found.data(), kFoundPathCapacity - 1);
    }
    // Closed before the status is examined, so both outcomes release the handle. It is never
    // stored in the area, whose own database stays open.
    nrt_db_close(db);
    if (status != NRT_OK) {
        fail(*s, StatusPathNotFound, MsgPathNotFound, "FindDBByReplicaID", {pathText});
        return emptyText();
    }
    // The string still has its full capacity as length; this cuts it to the path before the NUL.
    found.resize(std::strlen(found.c_str()));
    return textResult(*s, found);
}

BRL_EXPORT const char* ServerPath(const char* port, const char* server, const char* file) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    const std::string portText = toRuntime(arg(port));
    const std::string serverText = toRuntime(arg(server));
    const std::string fileText = toRuntime(arg(file));
    std::string path(256, '\0');
    uint32_t length = 0;
    NRT_STATUS status = nrt_network_path(portText.c_str(), serverText.c_str(), fileText.c_str(), path.data(),
                                         static_cast<uint32_t>(path.size()), &length);
    if (status == NRT_ERR_BUFFER_TOO_SMALL) {
        // The first call reports the length it needs, and one byte is added for the NUL: a length
        // of 300 gives a buffer of 301. The second call's status then replaces the first, so only
        // a repeated failure reaches the check below.
        path.assign(std::size_t{length} + 1, '\0');
        status = nrt_network_path(portText.c_str(), serverText.c_str(), fileText.c_str(), path.data(),
                                  static_cast<uint32_t>(path.size()), &length);
    }
    if (status != NRT_OK) {
        s->area().status = status;
        return emptyText();
    }
    path.resize(std::strlen(path.c_str()));
    return textResult(*s, path);
}
