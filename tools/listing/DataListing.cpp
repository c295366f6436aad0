/*
 * Prints a data directory as text by starting the runtime on it and asking the runtime what is
 * there. listData points NOTESRT_DATA at the directory, starts the runtime and gives one Lister
 * first the settings, then the local tree, then the trees of the servers that knownServers
 * collected from the ports. Within a tree, directory takes its rows from entries, calls itself for
 * folders and hands the rest to database. Problems are written where they occur, and the first one
 * stays in the Lister and decides the result. The settings, port lists and trees must be read
 * between nrt_start and nrt_end.
 */
#include "DataListing.h"

#include "model/StringHelpers.h"

#include <notesrt/notesrt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kelvo::fixture {

namespace {

// The number follows the text in brackets, so a status can be identified whatever its wording. If
// nrt_status_text returns 0, the number also replaces the text: 7 without a text gives "status 7
// (7)".
std::string statusText(NRT_STATUS status) {
    char buf[256];
    const uint16_t n = nrt_status_text(0, status, buf, sizeof buf);
    return (n ? std::string(buf) : "status " + std::to_string(status)) + " (" + std::to_string(status) + ")";
}

// Strips spaces and tabs but no line ends. Text made up of blanks gives an empty string, and this
// must be caught first because the length below would be computed from npos.
std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// Changes the letters A to Z and leaves all other bytes alone, so the result does not depend on
// the locale and UTF-8 sequences stay intact.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

/** Setting names in the settings file, first spelling of each, in file order. */
std::vector<std::string> settingNames(const std::string& dataDir) {
    std::vector<std::string> names;
    // Only the names come from the file; the values are asked from the runtime later. If the file
    // cannot be opened, the loop does not run and the list is empty.
    std::ifstream in(dataDir + "/notesrt.ini", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const std::string t = trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[') continue;
        const size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = trim(t.substr(0, eq));
        // An empty key, as in "=value", counts as already seen and is dropped. Names are compared
        // without regard to case, so "Ports" followed by "PORTS" keeps "Ports".
        bool seen = key.empty();
        for (const auto& n : names)
            seen = seen || lower(n) == lower(key);
        if (!seen) names.push_back(key);
    }
    return names;
}

// Asks the started runtime for one setting; nullopt means the runtime reported none, which callers
// can tell from an empty text.
std::optional<std::string> setting(const std::string& name) {
    uint32_t full = 0;
    std::vector<char> buf(256);
    if (!nrt_env_get(name.c_str(), buf.data(), static_cast<uint16_t>(buf.size()), &full)) return std::nullopt;
    if (full >= buf.size()) {
        // The value did not fit, so it is fetched again with room for its end mark: a length of
        // 300 gives a buffer of 301. The cap is there because the size is passed as 16 bits.
        buf.resize(std::min<size_t>(full + 1, 0xFFFF));
        nrt_env_get(name.c_str(), buf.data(), static_cast<uint16_t>(buf.size()), &full);
    }
    return std::string(buf.data());
}

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    // The added separator flushes the last part, so no extra step is needed after the loop. Blank
    // parts are dropped: "A, B;;C" gives A, B and C.
    for (char c : text + ";") {
        if (c == ';' || c == ',') {
            if (!trim(cur).empty()) out.push_back(trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    return out;
}

// Low byte first, whatever the byte order or alignment of the machine: the bytes 2C 01 give
// 0x012C, which is 300.
uint16_t get16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

/** A name or title from the data as the program shows it (`DisplayText`): no name can break a line
 * of the listing or turn the text after it. Bytes that are not UTF-8 are read as Windows-1252, so
 * none is lost. */
std::string shown(const std::string& text) {
    return DisplayText(DecodeFileText(QByteArrayView(text.data(), static_cast<qsizetype>(text.size()))))
        .toStdString();
}

/** Lists the first problem and keeps going. */
class Lister {
  public:
    explicit Lister(std::ostream& out) : m_out(out) {}

    /** `what` names its culprit through `shown`. */
    void problem(const std::string& indent, const std::string& what) {
        m_out << indent << "! " << what << "\n";
        // Later problems appear in the listing but do not replace the first one, so an empty
        // m_error means that no problem was reported.
        if (m_error.empty()) m_error = what;
    }
    const std::string& error() const { return m_error; }

    void settings(const std::string& dataDir);
    void tree(const std::string& server, const std::string& root);

  private:
    struct Entry {
        std::string name, path, type, info;
    };

    void directory(const std::string& server, const std::string& path, const std::string& indent);
    void database(const std::string& openPath, const std::string& name, const std::string& indent);
    std::vector<Entry> entries(const std::string& openPath, const std::string& indent, bool& ok);

    std::ostream& m_out;
    std::string m_error;
};

void Lister::settings(const std::string& dataDir) {
    m_out << "Settings\n";
    // The runtime answers the local folder as an absolute path; within the data directory it is shown
    // relative to it, so that the listing does not depend on where the data directory lies.
    std::string base = std::filesystem::absolute(dataDir).lexically_normal().string();
    // A trailing slash has to go because one is added for the comparison below. With base
    // "/srv/data", the value "/srv/data/local" becomes "local", while "/srv/database" is not
    // mistaken for a path inside it.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    for (const auto& name : settingNames(dataDir)) {
        std::string value = setting(name).value_or("");
        if (lower(name) == "directory" && value.rfind(base + "/", 0) == 0)
            value = value.substr(base.size() + 1);
        m_out << "  " << shown(name) << "=" << shown(value) << "\n";
    }
    char user[1024];
    if (const NRT_STATUS s = nrt_user_name(user, sizeof user); s == NRT_OK)
        m_out << "User: " << shown(user) << "\n";
    else
        m_out << "User: none (" << statusText(s) << ")\n";
}

// Returns the rows of one folder. An empty list is ambiguous by itself, so ok tells an empty
// folder from one that could not be read; the problem has then been reported already.
std::vector<Lister::Entry> Lister::entries(const std::string& openPath, const std::string& indent, bool& ok) {
    std::vector<Entry> list;
    ok = false;
    NRT_HANDLE dir = 0;
    if (const NRT_STATUS s = nrt_db_open(openPath.c_str(), &dir); s != NRT_OK) {
        problem(indent, shown(openPath) + ": cannot be opened: " + statusText(s));
        return list;
    }
    // The lambda captures nothing so that it can be passed as a plain function pointer; the list
    // travels through the param argument instead.
    auto callback = [](void* param, const NRT_SEARCH_MATCH*, const void* summary,
                       uint32_t len) -> NRT_STATUS {
        auto* out = static_cast<std::vector<Entry>*>(param);
        const auto* p = static_cast<const unsigned char*>(summary);
        if (!p || len < 4) return NRT_ERR_INVALID_ARGUMENT;
        const uint16_t count = get16(p + 2);
        // A summary holds a count at byte 2, then a pair of lengths for each item, then the names
        // and values packed together. With two items the packed part starts at 4 + 8 = 12.
        size_t pos = 4 + 4u * count;
        if (pos > len) return NRT_ERR_INVALID_ARGUMENT;
        std::vector<std::string> values;
        for (uint16_t i = 0; i < count; ++i) {
            const uint16_t nameLen = get16(p + 4 + 4 * i);
            const uint16_t valueLen = get16(p + 6 + 4 * i);
            // Name and value are checked against the end before either is used. The first two
            // bytes of a value are skipped, so a shorter one is rejected; otherwise the length
            // minus 2 would wrap around.
            if (pos + nameLen + valueLen > len || valueLen < 2) return NRT_ERR_INVALID_ARGUMENT;
            pos += nameLen;
            values.emplace_back(reinterpret_cast<const char*>(p + pos + 2), valueLen - 2u);
            pos += valueLen;
        }
        // The item numbers count from one, hence the minus one below. This single check covers the
        // four accesses as long as NRT_DIR_ITEM_INFO is the highest of the four numbers.
        if (values.size() < NRT_DIR_ITEM_INFO) return NRT_ERR_INVALID_ARGUMENT;
        out->push_back({values[NRT_DIR_ITEM_NAME - 1], values[NRT_DIR_ITEM_PATH - 1],
                        values[NRT_DIR_ITEM_TYPE - 1], values[NRT_DIR_ITEM_INFO - 1]});
        return NRT_OK;
    };
    // Files that do not open as databases are listed too, so that they are marked instead of missing.
    const NRT_STATUS s =
        nrt_db_search(dir, nullptr, nullptr, NRT_SEARCH_SUMMARY | NRT_SEARCH_FILETYPE | NRT_SEARCH_UNREADABLE,
                      NRT_DIRCLASS_DIR_AND_DBS, nullptr, callback, &list, nullptr);
    // Closed before the status is looked at, so the handle is released on both ways out. After a
    // failed search the rows gathered so far are thrown away.
    nrt_db_close(dir);
    if (s != NRT_OK) {
        problem(indent, shown(openPath) + ": cannot be listed: " + statusText(s));
        return {};
    }
    ok = true;
    return list;
}

void Lister::tree(const std::string& server, const std::string& root) {
    directory(server, root, "  ");
}

void Lister::directory(const std::string& server, const std::string& path, const std::string& indent) {
    bool ok = false;
    const std::vector<Entry> list = entries(path, indent, ok);
    if (ok && list.empty()) m_out << indent << "(empty)\n";
    for (const auto& e : list) {
        // The path of an entry is used as it stands and not joined to the folder's path. On a
        // server it becomes, for example, "CN=Hub/O=Firma!!mail/aberger.nsf".
        const std::string openPath = server.empty() ? e.path : server + "!!" + e.path;
        if (lower(e.type).rfind("$dir", 0) == 0) {
            m_out << indent << "[" << shown(e.name) << "]\n";
            directory(server, openPath, indent + "  ");
        } else {
            database(openPath, e.name, indent);
        }
    }
}

/** Note ids of one class, in note-id order. */
std::vector<NRT_NOTEID> notesOfClass(NRT_HANDLE db, uint16_t noteClass, NRT_STATUS& status) {
    std::vector<NRT_NOTEID> ids;
    // Finds are appended as the search goes, so after a failure the list may be partial; callers
    // have to look at status.
    auto callback = [](void* param, const NRT_SEARCH_MATCH* match, const void*, uint32_t) -> NRT_STATUS {
        static_cast<std::vector<NRT_NOTEID>*>(param)->push_back(match->id);
        return NRT_OK;
    };
    status = nrt_db_search(db, nullptr, nullptr, 0, noteClass, nullptr, callback, &ids, nullptr);
    return ids;
}

// An empty result can mean a note without a title or a note that did not open, so the caller must
// check status to tell them apart.
std::string noteTitle(NRT_HANDLE db, NRT_NOTEID id, NRT_STATUS& status) {
    NRT_HANDLE note = 0;
    status = nrt_note_open(db, id, 0, &note);
    if (status != NRT_OK) return {};
    std::vector<char> buf(1024);
    uint32_t full = 0;
    uint16_t n = nrt_item_get_text(note, "$TITLE", buf.data(), static_cast<uint16_t>(buf.size()), &full);
    // The first call reports the full length. A title of 1500 bytes does not fit into 1024, so the
    // buffer grows to 1500 and the text is read again while the note is still open.
    if (full > n) {
        buf.resize(std::min<size_t>(full, 0xFFFF));
        n = nrt_item_get_text(note, "$TITLE", buf.data(), static_cast<uint16_t>(buf.size()), &full);
    }
    nrt_note_close(note);
    return std::string(buf.data(), n);
}

void Lister::database(const std::string& openPath, const std::string& name, const std::string& indent) {
    NRT_HANDLE db = 0;
    if (const NRT_STATUS s = nrt_db_open(openPath.c_str(), &db); s != NRT_OK) {
        problem(indent, shown(name) + ": cannot be opened: " + statusText(s));
        return;
    }
    const std::string in = indent + "  ";
    char info[NRT_DBINFO_SIZE] = {};
    if (const NRT_STATUS s = nrt_db_info_get(db, info); s != NRT_OK) {
        m_out << indent << shown(name) << "\n";
        problem(in, shown(name) + ": no title: " + statusText(s));
    } else {
        // The length is bounded by the buffer, so the text needs no end mark when it fills the
        // buffer. The first line is the title and the following lines are info lines.
        std::string text(info, strnlen(info, sizeof info));
        const size_t nl = text.find('\n');
        m_out << indent << shown(name) << ": \"" << shown(text.substr(0, nl)) << "\"\n";
        // start stands on the line break before the next info line. For "T\nA\nB" it takes the
        // values 1 and 3 and prints A and B; without a line break the loop does not run.
        for (size_t start = nl; start != std::string::npos;) {
            const size_t next = text.find('\n', start + 1);
            m_out << in << "info: "
                  << shown(text.substr(start + 1, next == std::string::npos ? next : next - start - 1))
                  << "\n";
            start = next;
        }
    }

    NRT_STATUS s = NRT_OK;
    const auto docs = notesOfClass(db, NRT_NOTE_CLASS_DOCUMENT, s);
    if (s != NRT_OK)
        problem(in, shown(name) + ": documents cannot be searched: " + statusText(s));
    else
        m_out << in << "documents: " << docs.size() << "\n";

    const auto forms = notesOfClass(db, NRT_NOTE_CLASS_FORM, s);
    if (s != NRT_OK) {
        problem(in, shown(name) + ": forms cannot be searched: " + statusText(s));
    } else if (!forms.empty()) {
        m_out << in << "forms:";
        const char* sep = " ";
        for (NRT_NOTEID id : forms) {
            NRT_STATUS ts = NRT_OK;
            const std::string title = noteTitle(db, id, ts);
            if (ts == NRT_OK)
                m_out << sep << '"' << shown(title) << '"';
            else
                m_out << sep << "? (" << statusText(ts) << ')';
            sep = ", ";
        }
        m_out << "\n";
    }

    const auto views = notesOfClass(db, NRT_NOTE_CLASS_VIEW, s);
    if (s != NRT_OK) problem(in, shown(name) + ": views cannot be searched: " + statusText(s));
    // From here on a failing view or special note leads to continue and not to return, so that the
    // remaining ones are listed and the database is closed at the end.
    for (NRT_NOTEID id : views) {
        NRT_STATUS ts = NRT_OK;
        const std::string title = noteTitle(db, id, ts);
        if (ts != NRT_OK) {
            problem(in, shown(name) + ": view note " + std::to_string(id) +
                            " cannot be opened: " + statusText(ts));
            continue;
        }
        m_out << in << "view \"" << shown(title) << "\": ";
        NRT_HANDLE coll = 0;
        if (const NRT_STATUS cs = nrt_collection_open(db, db, id, 0, 0, &coll, nullptr); cs != NRT_OK) {
            // The view's line is already begun, so it is ended first and the problem gets a line
            // of its own.
            m_out << "\n";
            problem(in + "  ", "the view cannot be opened: " + statusText(cs));
            continue;
        }
        NRT_COLLECTION_POSITION pos{};
        pos.tumbler[0] = 1;
        NRT_HANDLE buffer = 0;
        uint32_t length = 0, read = 0;
        const NRT_STATUS rs = nrt_collection_read(coll, &pos, 0, 0, NRT_NAVIGATE_NEXT, NRT_READ_ALL,
                                                  NRT_READ_NOTEID, &buffer, &length, nullptr, &read, nullptr);
        size_t documents = 0, categories = 0;
        if (rs == NRT_OK && buffer) {
            const auto* p = static_cast<const unsigned char*>(nrt_mem_lock(buffer));
            const uint32_t size = nrt_mem_size(buffer);
            // Both the reported number of rows and the size of the block limit the loop: 5 rows in
            // a block of 16 bytes give 4 ids. A failed lock gives none.
            for (uint32_t i = 0; p && i < read && (i + 1) * 4 <= size; ++i) {
                uint32_t rowId;
                std::memcpy(&rowId, p + 4 * i, 4);
                ++((rowId & NRT_NOTEID_CATEGORY) ? categories : documents);
            }
            nrt_mem_unlock(buffer);
        }
        // Freed after unlocking and before the status is handled, so the error path leaves neither
        // the buffer nor the collection open.
        if (buffer) nrt_mem_free(buffer);
        nrt_collection_close(coll);
        if (rs != NRT_OK) {
            m_out << "\n";
            problem(in + "  ", "the view cannot be read: " + statusText(rs));
            continue;
        }
        m_out << documents << (documents == 1 ? " document" : " documents");
        if (categories) m_out << " in " << categories << (categories == 1 ? " category" : " categories");
        m_out << "\n";
    }

    struct Special {
        const char* name;
        uint16_t index;
    };
    const Special specials[] = {
        {"Policy", NRT_SPECIAL_POLICY}, {"Icon", NRT_SPECIAL_ICON}, {"Help", NRT_SPECIAL_HELP}};
    std::string line;
    for (const auto& sp : specials) {
        NRT_NOTEID id = 0;
        const NRT_STATUS ss =
            nrt_db_special_note(db, static_cast<uint16_t>(sp.index | NRT_NOTE_CLASS_DEFAULT), &id);
        // A special note that is not set is an ordinary case and is left out silently; other
        // failures count as problems.
        if (ss == NRT_ERR_SPECIAL_NOT_SET) continue;
        if (ss != NRT_OK) {
            problem(in, shown(name) + ": special note " + sp.name + ": " + statusText(ss));
            continue;
        }
        NRT_STATUS ts = NRT_OK;
        const std::string title = noteTitle(db, id, ts);
        line += std::string(line.empty() ? "" : ", ") + sp.name +
                (title.empty() ? "" : " \"" + shown(title) + "\"");
    }
    if (!line.empty()) m_out << in << "special notes: " << line << "\n";
    nrt_db_close(db);
}

/** Servers of every port in the order of the ports, each once. */
std::vector<std::string> knownServers(Lister& lister, std::ostream& out) {
    std::vector<std::string> servers;
    const auto ports = setting("Ports");
    // Without a Ports setting not even the heading is printed, and the listing goes on with the
    // local tree.
    if (!ports) return servers;
    out << "Ports\n";
    for (const auto& port : splitList(*ports)) {
        NRT_HANDLE block = 0;
        const NRT_STATUS s = nrt_server_list(port.c_str(), &block);
        if (s != NRT_OK) {
            lister.problem("  ", shown(port) + ": no server list: " + statusText(s));
            continue;
        }
        out << "  " << shown(port) << ":";
        const auto* p = static_cast<const unsigned char*>(nrt_mem_lock(block));
        const uint32_t size = nrt_mem_size(block);
        if (p && size >= 2) {
            const uint16_t count = get16(p);
            // The block holds a count, then that many 16-bit lengths, then the names without
            // separators. With two names the text starts at 2 + 4 = 6.
            size_t pos = 2 + 2u * count;
            const char* sep = " ";
            for (uint16_t i = 0; i < count && 2 + 2u * (i + 1) <= size; ++i) {
                const uint16_t len = get16(p + 2 + 2 * i);
                if (pos + len > size) break;
                const std::string name(reinterpret_cast<const char*>(p + pos), len);
                pos += len;
                out << sep << shown(name);
                sep = ", ";
                // A server reachable through two ports is printed under both, but enters the
                // result once, so its tree is not walked twice.
                bool seen = false;
                for (const auto& known : servers)
                    seen = seen || known == name;
                if (!seen) servers.push_back(name);
            }
        }
        out << "\n";
        nrt_mem_unlock(block);
        nrt_mem_free(block);
    }
    return servers;
}

} // namespace

bool listData(const std::string& dataDir, std::ostream& out, std::string& error) {
    // Refused because the code below changes the data directory for the whole process and ends the
    // runtime when done, which would pull it away from whoever started it.
    if (nrt_is_started()) {
        error = dataDir + ": the runtime is already running in this process";
        return false;
    }
    std::optional<std::string> old;
    // Copied into a string at once, because the pointer from getenv may no longer hold the old
    // value after setenv. A variable that was not set is removed again afterwards, not set to
    // empty.
    if (const char* v = std::getenv("NOTESRT_DATA")) old = v;
    ::setenv("NOTESRT_DATA", dataDir.c_str(), 1);
    const NRT_STATUS started = nrt_start();
    if (started != NRT_OK) {
        error = dataDir + ": not a data directory the runtime can start on: " + statusText(started);
        old ? ::setenv("NOTESRT_DATA", old->c_str(), 1) : ::unsetenv("NOTESRT_DATA");
        return false;
    }

    Lister lister(out);
    lister.settings(dataDir);
    const std::vector<std::string> servers = knownServers(lister, out);
    out << "\nLocal\n";
    lister.tree("", ".");
    for (const auto& server : servers) {
        out << "\nServer " << shown(server) << "\n";
        lister.tree(server, server + "!!");
    }
    // The trees are finished and their handles closed by now; the environment is put back after
    // the runtime has ended.
    nrt_end();
    old ? ::setenv("NOTESRT_DATA", old->c_str(), 1) : ::unsetenv("NOTESRT_DATA");
    out.flush();
    if (!lister.error().empty()) {
        error = dataDir + ": " + lister.error();
        return false;
    }
    return true;
}

} // namespace kelvo::fixture
