// Settings of the runtime, the user, the current time, servers and directory listings.
#include "state.h"

#include "textlist.h"

using namespace brl;

namespace {

// Usable characters; the buffers are declared one larger for the terminator.
constexpr uint16_t kTimeTextCapacity = 80;
constexpr uint16_t kUserNameCapacity = 1024;

// The whole value of a setting; false when it is unset.
bool readSetting(const char* name, std::string& out) {
    // A first guess that settles short values in one read; the runtime reports the full length in
    // any case.
    out.resize(256);
    uint32_t full = 0;
    if (!nrt_env_get(name, out.data(), static_cast<uint16_t>(out.size()), &full)) {
        out.clear();
        return false;
    }
    // A value that fills the buffer has lost its end or its terminator, so it is read again at
    // full size: a length of 300 gives a buffer of 301. The upper bound keeps length plus one
    // within the 16-bit size argument.
    if (full >= out.size() && full < 0xFFFF) {
        out.resize(std::size_t{full} + 1);
        nrt_env_get(name, out.data(), static_cast<uint16_t>(out.size()), &full);
    }
    // Drops the terminator and the unused rest. A value too long for a second read keeps the 255
    // bytes of the first.
    out.resize(std::min<std::size_t>(full, out.size() - 1));
    return true;
}

// An unset setting and an empty one look the same to the caller, since readSetting clears the
// value when it finds none.
const char* settingResult(const char* name) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    std::string value;
    readSetting(name, value);
    return textResult(*s, value);
}

// Text after the 2-byte type of a directory summary value.
std::string_view textOf(std::string_view value) {
    return value.size() >= 2 ? value.substr(2) : std::string_view();
}

// One entry of a directory listing: "name;" then "[name];" for a folder or "info;" for a database.
NRT_STATUS appendDirectoryEntry(void* param, const NRT_SEARCH_MATCH*, const void* summary, uint32_t length) {
    std::string& out = *static_cast<std::string*>(param);
    // Four bytes hold the total length and the item count. An entry without them is skipped, and
    // NRT_OK lets the listing go on.
    if (summary == nullptr || length < 4) return NRT_OK;
    const auto* data = static_cast<const uint8_t*>(summary);
    // The smaller of the declared and the delivered length bounds every later read.
    const std::size_t total = std::min<std::size_t>(load16(data), length);
    const std::size_t items = load16(data + 2);
    // A pair of 2-byte lengths per item follows the header, so with 3 items the names and values
    // start at byte 16.
    std::size_t at = 4 + 4 * items;
    if (at > total) return NRT_OK;
    std::vector<std::string_view> values;
    for (std::size_t i = 0; i < items; ++i) {
        const std::size_t nameLength = load16(data + 4 + 4 * i);
        const std::size_t valueLength = load16(data + 6 + 4 * i);
        // An item running past the end stops the walk but keeps the values before it. As at never
        // exceeds total, the subtraction cannot wrap.
        if (nameLength + valueLength > total - at) break;
        // Item names are passed over: values are found by position, so each one must be stored,
        // even if empty.
        values.emplace_back(reinterpret_cast<const char*>(data + at + nameLength), valueLength);
        at += nameLength + valueLength;
    }
    // Positions count from 1, and one beyond the values read gives empty text.
    auto item = [&values](std::size_t n) {
        return n <= values.size() ? textOf(values[n - 1]) : std::string_view();
    };
    const std::string_view name = item(NRT_DIR_ITEM_NAME);
    out += name;
    out += ';';
    if (startsWithNoCase(item(NRT_DIR_ITEM_TYPE), "$DIR")) {
        out += '[';
        out += name;
        out += ']';
    } else if (!item(NRT_DIR_ITEM_UNREADABLE).empty()) {
        // The line feed sets the mark apart from ordinary database information in the same place.
        out += '\n';
        out += BRL_UNREADABLE_MARK;
    } else {
        out += item(NRT_DIR_ITEM_INFO);
    }
    out += ';';
    return NRT_OK;
}

} // namespace

BRL_EXPORT const char* GetIniEntry(const char* name) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    // The value is kept in the state's own buffer, so the pointer returned below outlives this
    // call until that buffer is refilled.
    readSetting(std::string(arg(name)).c_str(), s->ini);
    return s->ini.c_str();
}

// Works without a task state, so a failure shows only in the return value and no status is
// recorded.
BRL_EXPORT BRL_BOOL SetIniEntry(const char* name, const char* value) {
    const std::string key(arg(name));
    const std::string text(arg(value));
    return boolResult(nrt_env_set(key.c_str(), text.c_str()) == NRT_OK);
}

BRL_EXPORT const char* Ports(void) {
    return settingResult("Ports");
}

BRL_EXPORT const char* MailFile(void) {
    return settingResult("MailFile");
}

BRL_EXPORT const char* MailServer(void) {
    return settingResult("MAILSERVER");
}

BRL_EXPORT const char* DataDirectory(void) {
    return settingResult("Directory");
}

BRL_EXPORT const char* UserName(void) {
    // Without a state there is no area to keep the status in.
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    char name[kUserNameCapacity + 1] = {};
    const NRT_STATUS status = nrt_user_name(name, kUserNameCapacity);
    // Stored on success too, so a status left by an earlier call does not linger.
    s->area().status = status;
    if (status != NRT_OK) return emptyText();
    name[kUserNameCapacity] = '\0';
    return textResult(*s, name);
}

BRL_EXPORT const char* GetCurrentTimeDate(void) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    NRT_TIMEDATE now{};
    nrt_current_timedate(&now);
    char text[kTimeTextCapacity + 1] = {};
    uint16_t length = 0;
    const NRT_STATUS status = nrt_timedate_to_text(nullptr, nullptr, &now, text, kTimeTextCapacity, &length);
    if (status != NRT_OK) {
        fail(*s, status, MsgTimeDateConvert, "GetCurrentTimeDate");
        return emptyText();
    }
    // The reported length is capped at the buffer's capacity, so the view cannot reach past it.
    return textResult(*s, std::string_view(text, std::min<uint16_t>(length, kTimeTextCapacity)));
}

BRL_EXPORT const char* GetServerNames(void) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    s->result.clear();
    std::string portsText;
    TextListBuffer ports;
    if (readSetting("Ports", portsText) && ports.split(portsText)) {
        TextListBuffer names;
        names.create();
        // With 65535 entries the 16-bit counter wraps to 0 after the last one; the second test
        // ends the loop there.
        for (uint16_t i = 1; i <= ports.count() && i != 0; ++i) {
            const std::string port(ports.entry(i));
            NRT_HANDLE block = 0;
            if (nrt_server_list(port.c_str(), &block) != NRT_OK) {
                // A port that fails is passed over, so the servers of the others are still listed;
                // a block handed out despite the error is freed.
                if (block != 0) nrt_mem_free(block);
                continue;
            }
            const auto* data = static_cast<const uint8_t*>(nrt_mem_lock(block));
            // A block that cannot be locked counts as size 0, so the walk finds no names.
            const std::size_t size = data != nullptr ? nrt_mem_size(block) : 0;
            walkTextList(data, size, [&names](std::string_view name) {
                // The newest name goes in front; a name already listed stays where it is.
                names.prepend(name, false);
                return true;
            });
            if (data != nullptr) nrt_mem_unlock(block);
            nrt_mem_free(block);
        }
        // Names were put in front as they came, so A and B from one port and C from the next give
        // "C;B;A;".
        for (uint16_t i = 1; i <= names.count() && i != 0; ++i) {
            s->result += names.entry(i);
            s->result += ';';
        }
    }
    return textResult(*s, s->result);
}

// The directory is opened and searched like a database, and appendDirectoryEntry builds the
// listing in the state's result.
BRL_EXPORT const char* GetDirectory(const char* path) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    const std::string pathText(arg(path));
    NRT_HANDLE directory = 0;
    NRT_STATUS status = nrt_db_open(pathText.c_str(), &directory);
    if (status != NRT_OK) {
        fail(*s, status, MsgPathNotFound, "GetDirectory", {pathText});
        return emptyText();
    }
    s->result.clear();
    // Files that do not open are listed as such: left out, a damaged database would just vanish.
    status = nrt_db_search(directory, nullptr, nullptr,
                           NRT_SEARCH_SUMMARY | NRT_SEARCH_FILETYPE | NRT_SEARCH_UNREADABLE,
                           NRT_DIRCLASS_DIR_AND_DBS, nullptr, appendDirectoryEntry, &s->result, nullptr);
    // Closed before the search status is looked at, so a failed search does not leave the
    // directory open. The search error is then reported ahead of a close error.
    const NRT_STATUS closeStatus = nrt_db_close(directory);
    if (status != NRT_OK) {
        fail(*s, status, MsgPathRead, "GetDirectory", {pathText});
        return emptyText();
    }
    if (closeStatus != NRT_OK) {
        fail(*s, closeStatus, MsgPathClose, "GetDirectory", {pathText});
        return emptyText();
    }
    return textResult(*s, s->result);
}
