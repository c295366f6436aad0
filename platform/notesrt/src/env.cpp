// Settings, user, servers and paths.
//
// The data directory is $NOTESRT_DATA (default $HOME/.notesrt). Its settings file "notesrt.ini" holds one
// "Key=Value" per line; keys compare without regard to case and the first line of a key counts. Blank
// lines and lines starting with ";", "#" or "[" are kept as they are and otherwise ignored; spaces
// around keys and values are dropped. The runtime itself reads:
//   UserName=CN=Anna Berg/O=Firma      the current user (canonical or abbreviated)
//   Directory=<folder>                 the local databases; relative to the data directory; default: it
//   Ports=TCPIP;LAN0                   the ports, separated by ";" or ","
//   <port>_Servers=CN=Hub/O=Firma;CN=Archiv/O=Firma   the servers known on a port
//   ServerDir_<server>=<folder>        where a server's databases live; <server> is its abbreviated name
//                                      with "/" written "_" (ServerDir_Hub_Firma); relative to the data
//                                      directory; default: servers/<server> in the data directory
// Folder settings (Directory, ServerDir_*) take "\" or "/" and may end in a separator. A key or value
// holding a NUL byte is refused: the start fails with NRT_ERR_BAD_SETTING_VALUE naming the key.
// Every other key is kept for nrt_env_get and nrt_env_set. nrt_env_set changes the file under a lock
// (flock on the data directory): it reads the file again, changes that key's lines only, and renames
// a temporary file of its own over it, so writers in other processes lose nothing and readers never
// see half a file.
//
// Paths: "\" and "/" both separate. "<server>!!<file>" names a file below the server's folder; an
// absolute path is taken as it is; any other path is relative to the local directory. ".." may not
// climb out of the local directory or a server's folder, and neither may a symbolic link: a relative
// or server path must resolve to a real path inside the real folder it is relative to.
#include "internal.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nrt {

namespace {

const char kSettingsFile[] = "notesrt.ini";

bool is_dir(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ignored_line(std::string_view t) {
    return t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[';
}

// Key of a settings line, or empty for a line without one.
std::string line_key(const std::string& line) {
    std::string t = trim(line);
    if (ignored_line(t)) return {};
    size_t eq = t.find('=');
    if (eq == std::string::npos) return {};
    return trim(std::string_view(t).substr(0, eq));
}

std::string join_path(const std::string& a, std::string_view b) {
    if (b.empty()) return a;
    if (b.front() == '/') return std::string(b);
    if (!a.empty() && a.back() == '/') return a + std::string(b);
    return a + "/" + std::string(b);
}

// Folders of a path relative to its root; false when ".." leaves the root.
bool normalise(std::string_view rel, std::vector<std::string>& parts) {
    size_t start = 0;
    for (size_t i = 0; i <= rel.size(); ++i) {
        if (i == rel.size() || rel[i] == '/') {
            std::string_view part = rel.substr(start, i - start);
            start = i + 1;
            if (part.empty() || part == ".") continue;
            if (part == "..") {
                if (parts.empty()) return false;
                parts.pop_back();
                continue;
            }
            parts.emplace_back(part);
        }
    }
    return true;
}

// A folder setting as an absolute path: "\" as "/", relative to the data directory, without "." and
// empty parts or a trailing separator (".." is kept: it is resolved by the file system).
std::string folder_setting(std::string_view value) {
    std::string v(value);
    for (char& c : v)
        if (c == '\\') c = '/';
    std::string out = v.empty() || v.front() != '/' ? rt().data_dir : std::string();
    size_t start = 0;
    for (size_t i = 0; i <= v.size(); ++i)
        if (i == v.size() || v[i] == '/') {
            std::string_view part = std::string_view(v).substr(start, i - start);
            start = i + 1;
            if (part.empty() || part == ".") continue;
            out += '/';
            out += part;
        }
    return out.empty() ? "/" : out;
}

std::string server_key(std::string_view canonical) {
    std::string k = abbreviated_name(canonical);
    for (char& c : k)
        if (c == '/') c = '_';
    return k;
}

// Known servers of every port, canonical, in the order of the settings.
std::vector<std::string> servers_of(std::string_view port) {
    std::vector<std::string> out;
    const std::string* v = setting(std::string(port) + "_Servers");
    if (v)
        for (const std::string& s : split_list(*v))
            out.push_back(canonical_name(s));
    return out;
}

bool known_port(std::string_view port) {
    const std::string* ports = setting("Ports");
    if (!ports) return false;
    for (const std::string& p : split_list(*ports))
        if (same_text(p, port)) return true;
    return false;
}

// Canonical name of a known server given in either form; empty when unknown.
std::string find_server(std::string_view name) {
    std::string want = abbreviated_name(trim(name));
    const std::string* ports = setting("Ports");
    if (!ports || want.empty()) return {};
    for (const std::string& p : split_list(*ports))
        for (const std::string& s : servers_of(p))
            if (same_text(abbreviated_name(s), want)) return s;
    return {};
}

std::string server_root(const std::string& canonical) {
    std::string key = server_key(canonical);
    if (const std::string* dir = setting("ServerDir_" + key)) return folder_setting(*dir);
    return join_path(rt().data_dir, "servers/" + key);
}

struct ParsedSettings {
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, std::string>> settings;
    std::unordered_map<std::string, size_t> index;
    std::string bad_key; // the first key whose line holds a NUL byte
};

// The settings of the lines, the first line of a key counting; linear in the number of lines.
void index_settings(ParsedSettings& p) {
    p.settings.clear();
    p.index.clear();
    p.bad_key.clear();
    for (const std::string& line : p.lines) {
        std::string key = line_key(line);
        if (key.empty()) continue;
        if (line.find('\0') != std::string::npos && p.bad_key.empty())
            p.bad_key = key.substr(0, key.find('\0'));
        if (p.index.try_emplace(fold(key), p.settings.size()).second)
            p.settings.emplace_back(key, trim(std::string_view(line).substr(line.find('=') + 1)));
    }
}

void parse_settings(std::istream& in, ParsedSettings& out) {
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.lines.push_back(std::move(line));
    }
    index_settings(out);
}

void take_settings(ParsedSettings& p) {
    Runtime& r = rt();
    r.settings_lines = std::move(p.lines);
    r.settings = std::move(p.settings);
    r.settings_index = std::move(p.index);
}

// Holds the settings lock of a data directory: writers of notesrt.ini in every process take it.
class SettingsLock {
  public:
    explicit SettingsLock(const std::string& dir)
        : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~SettingsLock() {
        if (fd_ >= 0) ::close(fd_); // closing releases the lock
    }
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;
    bool held() const { return fd_ >= 0; }

  private:
    int fd_;
};

NRT_STATUS errno_status(int e) {
    return e == ENOSPC || e == EDQUOT || e == EFBIG ? NRT_ERR_DISK_FULL : NRT_ERR_IO;
}

// Writes the lines to a temporary file of this writer beside the settings file and renames it over
// the file; the file keeps its permissions.
NRT_STATUS write_settings_file(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += l + '\n';
    std::string tmpl = path + ".XXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return errno_status(errno);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
    size_t done = 0;
    int err = 0;
    while (done < text.size() && !err) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno != EINTR) err = errno;
        if (n > 0) done += static_cast<size_t>(n);
    }
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(tmpl.c_str(), path.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(tmpl.c_str());
        return errno_status(err);
    }
    return NRT_OK;
}

// The lines with that key set to the value (an empty value removes it), other lines as they are.
void set_line(std::vector<std::string>& lines, const std::string& key, const std::string& val) {
    bool placed = false;
    std::vector<std::string> out;
    out.reserve(lines.size() + 1);
    for (std::string& l : lines) {
        if (!same_text(line_key(l), key)) {
            out.push_back(std::move(l));
        } else if (!placed && !val.empty()) {
            out.push_back(key + "=" + val);
            placed = true;
        }
    }
    if (!placed && !val.empty()) out.push_back(key + "=" + val);
    lines = std::move(out);
}

} // namespace

std::string status_detail(NRT_STATUS code) {
    if (code != NRT_ERR_BAD_SETTING_VALUE || rt().bad_setting.empty()) return {};
    return "The setting " + rt().bad_setting + " in notesrt.ini holds a NUL byte";
}

NRT_STATUS load_settings() {
    Runtime& r = rt();
    const char* env = std::getenv("NOTESRT_DATA");
    std::string dir;
    if (env && *env) {
        dir = env;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) return NRT_ERR_BAD_SETTINGS;
        dir = std::string(home) + "/.notesrt";
    }
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    if (dir.front() != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) return NRT_ERR_BAD_SETTINGS;
        dir = join_path(cwd, dir);
    }
    if (!is_dir(dir)) return NRT_ERR_BAD_SETTINGS;
    std::string path = dir + "/" + kSettingsFile;
    std::ifstream f(path, std::ios::binary);
    if (!f) return NRT_ERR_BAD_SETTINGS;
    ParsedSettings parsed;
    parse_settings(f, parsed);
    if (f.bad()) return NRT_ERR_BAD_SETTINGS;
    if (!parsed.bad_key.empty()) {
        r.bad_setting = parsed.bad_key;
        return NRT_ERR_BAD_SETTING_VALUE;
    }
    r.bad_setting.clear();
    r.data_dir = dir;
    r.settings_path = path;
    take_settings(parsed);
    if (!is_dir(local_root())) return NRT_ERR_BAD_SETTINGS;
    return NRT_OK;
}

const std::string* setting(std::string_view key) {
    const Runtime& r = rt();
    auto it = r.settings_index.find(fold(key));
    return it == r.settings_index.end() ? nullptr : &r.settings[it->second].second;
}

std::string local_root() {
    const std::string* d = setting("Directory");
    if (!d || d->empty()) return rt().data_dir;
    return folder_setting(*d);
}

std::string canonical_name(std::string_view name) {
    std::string n = trim(name);
    if (n.empty() || n.find('=') != std::string::npos) return n;
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= n.size(); ++i)
        if (i == n.size() || n[i] == '/') {
            parts.push_back(trim(std::string_view(n).substr(start, i - start)));
            start = i + 1;
        }
    if (parts.size() == 1) return "CN=" + parts[0];
    std::string out = "CN=" + parts[0];
    for (size_t i = 1; i + 1 < parts.size(); ++i)
        out += "/OU=" + parts[i];
    out += "/O=" + parts.back();
    return out;
}

std::string abbreviated_name(std::string_view name) {
    std::string out;
    size_t start = 0;
    std::string n = trim(name);
    for (size_t i = 0; i <= n.size(); ++i)
        if (i == n.size() || n[i] == '/') {
            std::string part = trim(std::string_view(n).substr(start, i - start));
            size_t eq = part.find('=');
            if (eq != std::string::npos) part = trim(std::string_view(part).substr(eq + 1));
            if (!out.empty() || start > 0) out += '/';
            out += part;
            start = i + 1;
        }
    return out;
}

NRT_STATUS resolve_path(std::string_view path_in, Location& out) {
    if (path_in.size() > 4000) return NRT_ERR_INVALID_PATH;
    std::string path(path_in);
    for (char& c : path)
        if (c == '\\') c = '/';
    std::string server;
    std::string root = local_root();
    size_t bang = path.find("!!");
    if (bang != std::string::npos) {
        std::string name = trim(std::string_view(path).substr(0, bang));
        path.erase(0, bang + 2);
        if (!name.empty()) {
            server = find_server(name);
            if (server.empty()) return NRT_ERR_UNKNOWN_SERVER;
            root = server_root(server);
            while (!path.empty() && path.front() == '/')
                path.erase(0, 1);
        }
    }
    if (path.size() >= 2 && path[1] == ':') return NRT_ERR_INVALID_PATH; // a drive letter
    std::vector<std::string> parts;
    std::string base;
    if (!path.empty() && path.front() == '/') {
        base = "/";
        if (!normalise(path, parts)) return NRT_ERR_INVALID_PATH;
    } else {
        base = root;
        if (!normalise(path, parts)) return NRT_ERR_INVALID_PATH;
    }
    std::string abs = base;
    for (const std::string& p : parts)
        abs = join_path(abs, p);
    out.confined = base != "/";
    if (out.confined && !really_inside(abs, root)) return NRT_ERR_INVALID_PATH;
    out.abs = abs;
    out.server = server;
    out.root = root;
    return NRT_OK;
}

bool really_inside(const std::string& abs, const std::string& root) {
    char buf[PATH_MAX];
    if (!::realpath(root.c_str(), buf)) return errno == ENOENT; // nothing below it exists either
    std::string real_root = buf;
    // The real path of the path, or of its nearest existing folder: what a create would write into.
    std::string p = abs;
    while (!::realpath(p.c_str(), buf)) {
        size_t slash = p.find_last_of('/');
        if ((errno != ENOENT && errno != ENOTDIR) || slash == std::string::npos || slash == 0) return false;
        p.resize(slash);
    }
    std::string_view real = buf;
    if (real_root == "/") return true;
    return real == real_root ||
           (real.size() > real_root.size() && real.substr(0, real_root.size()) == real_root &&
            real[real_root.size()] == '/');
}

std::string display_path(const Location& loc) {
    std::string rel = loc.abs;
    const std::string& root = loc.root;
    if (rel.size() > root.size() && rel.compare(0, root.size(), root) == 0 && rel[root.size()] == '/')
        rel = rel.substr(root.size() + 1);
    else if (rel == root)
        rel.clear();
    if (loc.server.empty()) return rel;
    return loc.server + "!!" + rel;
}

} // namespace nrt

using namespace nrt;

extern "C" {

NRT_BOOL nrt_env_get(const char* name, char* buf, uint16_t cap, uint32_t* full_len) {
    return api_value("env_get", NRT_BOOL{0}, [&]() -> NRT_BOOL {
        if (full_len) *full_len = 0;
        if (buf && cap) buf[0] = '\0';
        if (!name) return 0;
        std::string value;
        if (same_text(name, "Directory")) {
            value = local_root(); // the folder itself, so that paths built on it open
        } else if (const std::string* v = setting(name)) {
            value = *v;
        } else {
            return 0;
        }
        copy_cut(value, buf, cap);
        if (full_len) *full_len = static_cast<uint32_t>(value.size());
        return 1;
    });
}

NRT_STATUS nrt_env_set(const char* name, const char* value) {
    return api("env_set", [&]() -> NRT_STATUS {
        if (!name || !value) return NRT_ERR_INVALID_ARGUMENT;
        std::string key = trim(name);
        std::string val = trim(value);
        if (key.empty() || ignored_line(key) || key.find_first_of("=\r\n") != std::string::npos ||
            val.find_first_of("\r\n") != std::string::npos)
            return NRT_ERR_INVALID_ARGUMENT;
        Runtime& r = rt();
        SettingsLock lock(r.data_dir);
        if (!lock.held()) return NRT_ERR_IO;
        // The file as it is now: other processes may have changed it since this one started.
        std::ifstream f(r.settings_path, std::ios::binary);
        if (!f) return NRT_ERR_BAD_SETTINGS;
        ParsedSettings parsed;
        parse_settings(f, parsed);
        if (f.bad()) return NRT_ERR_IO;
        f.close();
        set_line(parsed.lines, key, val);
        if (NRT_STATUS s = write_settings_file(r.settings_path, parsed.lines)) return s;
        index_settings(parsed);
        take_settings(parsed);
        return NRT_OK;
    });
}

NRT_STATUS nrt_user_name(char* buf, uint16_t cap) {
    return api("user_name", [&]() -> NRT_STATUS {
        if (!buf || cap == 0) return NRT_ERR_INVALID_ARGUMENT;
        buf[0] = '\0';
        const std::string* v = setting("UserName");
        if (!v || v->empty()) return NRT_ERR_BAD_SETTINGS;
        std::string name = canonical_name(*v);
        if (name.size() >= cap) return NRT_ERR_BUFFER_TOO_SMALL;
        copy_cut(name, buf, cap);
        return NRT_OK;
    });
}

NRT_STATUS nrt_server_list(const char* port, NRT_HANDLE* out) {
    return api("server_list", [&]() -> NRT_STATUS {
        if (!port || !out) return NRT_ERR_INVALID_ARGUMENT;
        *out = 0;
        if (!known_port(port)) return NRT_ERR_UNKNOWN_PORT;
        std::vector<std::string> names = servers_of(port);
        std::vector<uint8_t> block;
        put16(block, static_cast<uint16_t>(std::min<size_t>(names.size(), 0xFFFF)));
        size_t total = 2;
        for (const std::string& n : names) {
            if (n.size() > 0xFFFF) return NRT_ERR_VALUE_TOO_LARGE;
            put16(block, static_cast<uint16_t>(n.size()));
            total += 2 + n.size();
        }
        if (names.size() > 0xFFFF || total > 0xFFFFFF) return NRT_ERR_VALUE_TOO_LARGE;
        for (const std::string& n : names)
            put_bytes(block, n.data(), n.size());
        auto m = std::make_unique<MemBlock>();
        m->own_size = static_cast<uint32_t>(block.size());
        m->own = std::move(block);
        NRT_HANDLE h = rt().handles.add(std::move(m));
        if (!h) return NRT_ERR_OUT_OF_MEMORY;
        *out = h;
        return NRT_OK;
    });
}

NRT_STATUS nrt_network_path(const char* port, const char* server, const char* file, char* out, uint32_t cap,
                            uint32_t* out_len) {
    return api("network_path", [&]() -> NRT_STATUS {
        if (!file) return NRT_ERR_INVALID_ARGUMENT;
        if (out_len) *out_len = 0;
        if (port && *port && !known_port(port)) return NRT_ERR_UNKNOWN_PORT;
        std::string result;
        if (!server || trim(server).empty()) {
            result = file;
        } else {
            std::string canonical = find_server(server);
            if (canonical.empty()) return NRT_ERR_UNKNOWN_SERVER;
            result = canonical + "!!" + file;
        }
        if (out_len) *out_len = static_cast<uint32_t>(result.size());
        if (!out || cap <= result.size()) {
            if (out && cap) out[0] = '\0';
            return NRT_ERR_BUFFER_TOO_SMALL;
        }
        std::memcpy(out, result.c_str(), result.size() + 1);
        return NRT_OK;
    });
}

} // extern "C"
