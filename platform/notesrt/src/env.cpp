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
// Every other key is kept for nrt_env_get and nrt_env_set. nrt_env_set rewrites the file through a
// temporary file and a rename, so a failed write never leaves half a file.
//
// Paths: "\" and "/" both separate. "<server>!!<file>" names a file below the server's folder; an
// absolute path is taken as it is; any other path is relative to the local directory. ".." may not
// climb out of the local directory or a server's folder.
#include "internal.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

NRT_STATUS write_settings() {
    Runtime& r = rt();
    std::string tmp = r.settings_path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return NRT_ERR_IO;
        for (const std::string& l : r.settings_lines)
            f << l << '\n';
        f.flush();
        if (!f) {
            f.close();
            std::remove(tmp.c_str());
            return NRT_ERR_IO;
        }
    }
    if (std::rename(tmp.c_str(), r.settings_path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return NRT_ERR_IO;
    }
    return NRT_OK;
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
    if (const std::string* dir = setting("ServerDir_" + key)) return join_path(rt().data_dir, *dir);
    return join_path(rt().data_dir, "servers/" + key);
}

} // namespace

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
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, std::string>> settings;
    std::string line;
    while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string key = line_key(line);
        if (!key.empty()) {
            bool seen = false;
            for (const auto& kv : settings)
                seen = seen || same_text(kv.first, key);
            if (!seen) settings.emplace_back(key, trim(std::string_view(line).substr(line.find('=') + 1)));
        }
        lines.push_back(std::move(line));
    }
    if (f.bad()) return NRT_ERR_BAD_SETTINGS;
    r.data_dir = dir;
    r.settings_path = path;
    r.settings_lines = std::move(lines);
    r.settings = std::move(settings);
    if (!is_dir(local_root())) return NRT_ERR_BAD_SETTINGS;
    return NRT_OK;
}

const std::string* setting(std::string_view key) {
    for (const auto& kv : rt().settings)
        if (same_text(kv.first, key)) return &kv.second;
    return nullptr;
}

std::string local_root() {
    const std::string* d = setting("Directory");
    if (!d || d->empty()) return rt().data_dir;
    std::string p = join_path(rt().data_dir, *d);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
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
    out.abs = abs;
    out.server = server;
    out.root = root;
    return NRT_OK;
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
        if (const std::string* v = setting(name)) {
            value = *v;
        } else if (same_text(name, "Directory")) {
            value = local_root();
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
        auto lines = r.settings_lines;
        auto settings = r.settings;
        bool placed = false;
        for (size_t i = 0; i < lines.size();) {
            if (same_text(line_key(lines[i]), key)) {
                if (!placed && !val.empty()) {
                    lines[i] = key + "=" + val;
                    placed = true;
                    ++i;
                } else {
                    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                }
            } else {
                ++i;
            }
        }
        if (!placed && !val.empty()) lines.push_back(key + "=" + val);
        for (auto it = settings.begin(); it != settings.end(); ++it)
            if (same_text(it->first, key)) {
                settings.erase(it);
                break;
            }
        if (!val.empty()) settings.emplace_back(key, val);
        std::swap(r.settings_lines, lines);
        NRT_STATUS s = write_settings();
        if (s != NRT_OK) {
            std::swap(r.settings_lines, lines);
            return s;
        }
        r.settings = std::move(settings);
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
