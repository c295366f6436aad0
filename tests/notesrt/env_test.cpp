// Settings, user name, servers and network paths.
#include "support.h"

using namespace nrt_test;
using namespace std::string_literals;

namespace {

// Fixture for the tests that read the settings text below. Each test gets a data directory of its
// own through `dir`, so settings changed by one test don't reach the next.
class EnvTest : public RuntimeTest {
  protected:
    // The spellings vary on purpose: spaces around "=", a lower-case lan0 key for the port LAN0, a
    // server list mixing canonical and abbreviated names, and MailFile given twice in different
    // case. MailFile stands below a section line and is still found by its bare key, so sections
    // don't scope keys.
    std::string settings() override {
        return "; comment kept\n"
               "UserName = Anna Berg/Firma\n"
               "Ports=TCPIP, LAN0\n"
               "TCPIP_Servers=CN=Hub/O=Firma;Archiv/Vertrieb/Firma\n"
               "lan0_servers=Hub/Firma\n"
               "ServerDir_Archiv_Vertrieb_Firma=elsewhere/archiv\n"
               "[Section]\n"
               "MailFile=mail\\aberg.nsf\n"
               "mailfile=second line does not count\n";
    }
    // Reads one setting and returns "<unset>" when the call answers false, which keeps a missing
    // key apart from an empty value. `cap` is the size the runtime is told; `full` receives the
    // untruncated length.
    std::string get(const char* name, uint16_t cap = 256, uint32_t* full = nullptr) {
        // Eight bytes more than the runtime is told about, all filled with '#'. A write past `cap`
        // changes that tail and fails the check below; a missing terminator shows up as '#' in the
        // returned text.
        std::string buf(cap + 8u, '#');
        NRT_BOOL set = nrt_env_get(name, buf.data(), cap, full);
        EXPECT_EQ(buf.substr(cap), std::string(8, '#'));
        return set ? std::string(buf.c_str()) : "<unset>";
    }
};

TEST_F(EnvTest, GetIgnoresCaseAndTrims) {
    EXPECT_EQ(get("MAILFILE"), "mail\\aberg.nsf") << "the first line of a key counts";
    EXPECT_EQ(get("ports"), "TCPIP, LAN0");
    EXPECT_EQ(get("Nope"), "<unset>");
    EXPECT_EQ(get("Directory"), dir.path()) << "Directory defaults to the data directory";
    uint32_t full = 0;
    // Five bytes hold four characters and the terminator, so "mail\aberg.nsf" comes back as
    // "mail". Unlike user names and network paths, a setting may be cut; the 14 in `full` tells
    // the caller so, and doesn't count the terminator.
    EXPECT_EQ(get("MailFile", 5, &full), "mail");
    EXPECT_EQ(full, 14u);
}

TEST_F(EnvTest, SetPersistsInPlaceAndEmptyRemoves) {
    ASSERT_EQ(nrt_env_set("mailfile", "mail/neu.nsf"), NRT_OK);
    ASSERT_EQ(nrt_env_set("Neu", "1"), NRT_OK);
    ASSERT_EQ(nrt_env_set("Ports", ""), NRT_OK);
    EXPECT_EQ(get("MailFile"), "mail/neu.nsf");
    EXPECT_EQ(get("Ports"), "<unset>");
    std::string file = read_file(dir.file("notesrt.ini"));
    EXPECT_NE(file.find("; comment kept\n"), std::string::npos);
    // The new line stands directly under [Section], where the first MailFile line was, and takes
    // the spelling passed to the call: "mailfile", not "MailFile".
    EXPECT_NE(file.find("[Section]\nmailfile=mail/neu.nsf\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("second line"), std::string::npos) << "later lines of the key go";
    EXPECT_EQ(file.find("Ports"), std::string::npos);
    // The restart makes the next reads depend on what was written to the file, not on values held
    // since the calls above.
    nrt_end();
    ASSERT_EQ(nrt_start(), NRT_OK);
    EXPECT_EQ(get("MAILFILE"), "mail/neu.nsf");
    EXPECT_EQ(get("neu"), "1");
    // Each of these would read back as something else: "a=b" as key a, a line break as two lines,
    // and the last two as a comment and a section line.
    for (const char* bad : {"", "a=b", "x\ny", "; comment", "[s]"})
        EXPECT_EQ(nrt_env_set(bad, "v"), NRT_ERR_INVALID_ARGUMENT) << bad;
    EXPECT_EQ(nrt_env_set("Key", "two\nlines"), NRT_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(nrt_env_set(nullptr, "v"), NRT_ERR_INVALID_ARGUMENT);
}

// Returns the first summary item of each entry in the folder. If the folder can't be opened, the
// result is one marker text holding the path, so a comparison with expected names fails and shows
// why.
std::vector<std::string> listed_names(const std::string& path) {
    NRT_HANDLE h = 0;
    std::vector<std::string> names;
    if (nrt_db_open(path.c_str(), &h) != NRT_OK) return {"<cannot open " + path + ">"};
    // The callback captures nothing, so it can be passed as a plain function pointer; the vector
    // travels through `param` instead.
    auto cb = [](void* param, const NRT_SEARCH_MATCH*, const void* summary, uint32_t len) -> NRT_STATUS {
        auto items = decode_dir_summary(static_cast<const uint8_t*>(summary), len);
        if (items && !items->empty())
            static_cast<std::vector<std::string>*>(param)->push_back((*items)[0].value.data);
        return NRT_OK;
    };
    EXPECT_EQ(nrt_db_search(h, nullptr, nullptr, NRT_SEARCH_SUMMARY, NRT_DIRCLASS_DIR_AND_DBS, nullptr, cb,
                            &names, nullptr),
              NRT_OK);
    nrt_db_close(h);
    return names;
}

// The database dialog starts from the answered folder: it lists it and opens what it builds on it.
TEST_F(EnvTest, DirectorySettingMovesTheLocalTreeAndAnswersItsFolder) {
    fs::create_directories(dir.file("local"));
    ASSERT_EQ(nrt_env_set("Directory", "local"), NRT_OK);
    ASSERT_EQ(nrt_db_create("x.nsf", 0xFF01, 0), NRT_OK);
    EXPECT_TRUE(fs::exists(dir.file("local/x.nsf")));
    const std::string local = get("Directory");
    // The relative value "local" is resolved against the data directory, and the full path is what
    // the setting answers from then on.
    EXPECT_EQ(local, dir.file("local"));
    EXPECT_EQ(listed_names(local), std::vector<std::string>{"x.nsf"});
    NRT_HANDLE db = 0;
    EXPECT_EQ(nrt_db_open((local + "\\x.nsf").c_str(), &db), NRT_OK);
}

// Folder settings written with a trailing separator, backslashes or "." parts name the same folder: the
// paths the runtime hands out for it open again.
class FolderSettingTest : public RuntimeTest, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        // The folder has to be on disk before the base set-up runs, because the settings already
        // point to it.
        fs::create_directories(dir.file("srv/hub"));
        RuntimeTest::SetUp();
    }
    // The server's folder and the local tree are the same directory here, so a database created
    // through one is also visible through the other.
    std::string settings() override {
        return default_settings() + "ServerDir_Hub_Firma=" + GetParam() + "\nDirectory=" + GetParam() + "\n";
    }
};

TEST_P(FolderSettingTest, PathsHandedOutOpen) {
    ASSERT_EQ(nrt_db_create("Hub/Firma!!a/s.nsf", 0xFF01, 0), NRT_OK);
    ASSERT_EQ(nrt_db_create("a/l.nsf", 0xFF01, 0), NRT_OK);
    EXPECT_TRUE(fs::exists(dir.file("srv/hub/a/s.nsf")));
    EXPECT_TRUE(fs::exists(dir.file("srv/hub/a/l.nsf")));
    // The same folder seen through the server and through the local tree. Both listings must show
    // s.nsf and l.nsf, whichever way each was created.
    for (const std::string& folder : {std::string("CN=Hub/O=Firma!!a"), std::string("a")}) {
        NRT_HANDLE h = 0;
        ASSERT_EQ(nrt_db_open(folder.c_str(), &h), NRT_OK) << folder;
        std::vector<std::string> paths;
        auto cb = [](void* param, const NRT_SEARCH_MATCH*, const void* summary, uint32_t len) -> NRT_STATUS {
            auto items = decode_dir_summary(static_cast<const uint8_t*>(summary), len);
            // NRT_DIR_ITEM_PATH counts from one, hence the minus one for the index; the size check
            // keeps that index inside the vector.
            if (items && items->size() >= NRT_DIR_ITEM_PATH)
                static_cast<std::vector<std::string>*>(param)->push_back(
                    (*items)[NRT_DIR_ITEM_PATH - 1].value.data);
            return NRT_OK;
        };
        ASSERT_EQ(nrt_db_search(h, nullptr, nullptr, NRT_SEARCH_SUMMARY, NRT_DIRCLASS_DIR_AND_DBS, nullptr,
                                cb, &paths, nullptr),
                  NRT_OK);
        nrt_db_close(h);
        ASSERT_EQ(paths.size(), 2u) << folder;
        for (const std::string& p : paths) {
            // Listed paths come without the server, so the prefix is put back for the server
            // folder. The first letter tells the two apart: 'C' from "CN=Hub...", 'a' for the
            // local one.
            std::string open_path = folder[0] == 'C' ? "CN=Hub/O=Firma!!" + p : p;
            NRT_HANDLE db = 0;
            ASSERT_EQ(nrt_db_open(open_path.c_str(), &db), NRT_OK) << open_path;
            char found[512];
            NRT_REPLICA_INFO replica{};
            ASSERT_EQ(nrt_db_replica_info(db, &replica), NRT_OK);
            NRT_TIMEDATE rid{{replica.id[0], replica.id[1]}};
            // Looks the open database up by its own replica id. The answer must equal the path
            // used to open it, server prefix included, so a leftover "./" or doubled separator
            // from the setting would fail here.
            ASSERT_EQ(nrt_db_find_by_replica(db, &rid, found, sizeof found), NRT_OK);
            EXPECT_EQ(std::string(found), open_path);
            nrt_db_close(db);
        }
    }
    char local[512];
    ASSERT_TRUE(nrt_env_get("Directory", local, sizeof local, nullptr));
    // All four spellings must answer the same clean path; "./srv//hub/." also ends as srv/hub
    // under the data directory.
    EXPECT_EQ(std::string(local), dir.file("srv/hub"));
}

INSTANTIATE_TEST_SUITE_P(Notesrt, FolderSettingTest,
                         ::testing::Values("srv/hub/", "srv\\hub\\", "./srv//hub/.", "srv/hub"));

// Many lines, most of them keys seen before: the first line of a key counts, and reading them takes
// time in proportion to their number (quadratic reading took minutes here).
TEST(EnvStartTest, ManySettingsLinesStartAndTheFirstOfAKeyCounts) {
    // No fixture here: the test writes the file, sets NOTESRT_DATA and starts and ends the runtime
    // itself.
    TempDir dir;
    std::string text = default_settings();
    constexpr int kKeys = 40000;
    for (int i = 0; i < kKeys; ++i)
        text += "Key" + std::to_string(i) + "=first " + std::to_string(i) + "\n";
    // Every second key gets another line in upper case, which makes 40000 + 20000 = 60000 lines
    // besides the defaults.
    for (int i = 0; i < kKeys; i += 2)
        text += "KEY" + std::to_string(i) + "=second\n";
    write_file(dir.file("notesrt.ini"), text);
    ::setenv("NOTESRT_DATA", dir.path().c_str(), 1);
    ASSERT_EQ(nrt_start(), NRT_OK);
    char buf[64];
    // Key 0 has a second line and must still answer "first 0". The other three are odd and occur
    // once; 39999 is the last key written.
    for (int i : {0, 1, 12345, kKeys - 1}) {
        ASSERT_TRUE(nrt_env_get(("key" + std::to_string(i)).c_str(), buf, sizeof buf, nullptr)) << i;
        EXPECT_EQ(std::string(buf), "first " + std::to_string(i));
    }
    ASSERT_EQ(nrt_env_set("Key7", "changed"), NRT_OK);
    ASSERT_TRUE(nrt_env_get("KEY7", buf, sizeof buf, nullptr));
    EXPECT_STREQ(buf, "changed");
    nrt_end();
}

// A NUL byte in a key or value is refused at the start, and the status text names the key; nothing
// of the file is used.
TEST(EnvStartTest, ANulByteInASettingIsRefusedByName) {
    struct Case {
        const char* name;
        // A std::string, filled from literals with the s suffix, because a plain C string would
        // end at the NUL and lose the rest of the line.
        std::string line;
        const char* key;
    };
    // In the last case the NUL sits in the key itself, so the status text can name just the part
    // before it, "Mail".
    const Case cases[] = {{"InDirectory", "Directory=lo\0cal\n"s, "Directory"},
                          {"InServerDir", "ServerDir_Hub_Firma=srv\0/../..\n"s, "ServerDir_Hub_Firma"},
                          {"InKey", "Mail\0File=x\n"s, "Mail"}};
    for (const Case& c : cases) {
        TempDir dir;
        // With the NUL dropped, the first case's value would read "local", a folder that exists,
        // so the refusal can't be put down to a missing folder.
        fs::create_directories(dir.file("local"));
        write_file(dir.file("notesrt.ini"), default_settings() + c.line);
        ::setenv("NOTESRT_DATA", dir.path().c_str(), 1);
        NRT_STATUS s = nrt_start();
        EXPECT_EQ(s, NRT_ERR_BAD_SETTING_VALUE) << c.name;
        EXPECT_EQ(nrt_is_started(), 0) << c.name;
        EXPECT_NE(status_text(s).find(c.key), std::string::npos) << c.name << ": " << status_text(s);
        nrt_end();
    }
}

// Writers in several processes at once: every write stays, and a reader never sees a half-written or
// empty file.
TEST_F(EnvTest, WritersInSeveralProcessesLoseNothing) {
    constexpr int kWriters = 4, kRounds = 15;
    // Each child reports through its return code, since a failed expectation inside another
    // process wouldn't reach this one.
    std::vector<int> codes = run_children(kWriters, [&](int w) {
        for (int r = 0; r < kRounds; ++r) {
            std::string key = "W" + std::to_string(w) + "_" + std::to_string(r);
            if (nrt_env_set(key.c_str(), "v") != NRT_OK) return 1;
            // All writers compete for this one key, while the W keys are distinct: 4 writers times
            // 15 rounds leave 60 of them to check.
            if (nrt_env_set("Shared", key.c_str()) != NRT_OK) return 1;
            std::string file = read_file(dir.file("notesrt.ini"));
            // The comment is the first line of the settings, so it must be found at position 0; an
            // empty or partly written file fails one of the two searches.
            if (file.find("; comment kept\n") != 0 ||
                file.find("UserName = Anna Berg/Firma\n") == std::string::npos)
                return 2;
        }
        return 0;
    });
    EXPECT_EQ(codes, std::vector<int>(kWriters, 0)) << "1: a write failed, 2: a reader saw a broken file";
    // Restarts this process's runtime so that it reads what the children wrote.
    nrt_end();
    ASSERT_EQ(nrt_start(), NRT_OK);
    for (int w = 0; w < kWriters; ++w)
        for (int r = 0; r < kRounds; ++r)
            EXPECT_EQ(get(("W" + std::to_string(w) + "_" + std::to_string(r)).c_str()), "v") << w << " " << r;
    EXPECT_EQ(get("MailFile"), "mail\\aberg.nsf");
    std::string file = read_file(dir.file("notesrt.ini"));
    EXPECT_EQ(file.find("Shared="), file.rfind("Shared=")) << "one line per key";
    // The dot at the end spares notesrt.ini itself and catches files named after it with a further
    // suffix.
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find("notesrt.ini."), std::string::npos)
            << "left behind: " << e.path();
}

TEST_F(EnvTest, UserNameIsCanonical) {
    char buf[64];
    ASSERT_EQ(nrt_user_name(buf, sizeof buf), NRT_OK);
    EXPECT_STREQ(buf, "CN=Anna Berg/O=Firma");
    // The canonical name has 20 characters and needs 21 bytes. With 10 the call fails instead of
    // returning a shorter, different name.
    EXPECT_EQ(nrt_user_name(buf, 10), NRT_ERR_BUFFER_TOO_SMALL) << "a name is never cut";
    // An empty value removes the setting, and the running runtime then reports bad settings
    // instead of an empty name.
    ASSERT_EQ(nrt_env_set("UserName", ""), NRT_OK);
    EXPECT_EQ(nrt_user_name(buf, sizeof buf), NRT_ERR_BAD_SETTINGS);
}

// Fetches and decodes the server list of a port. The block holds a 16-bit count, one 16-bit length
// per name, then the names back to back without terminators. For TCPIP that is 2 + 2 * 2 = 6 bytes
// of header, then names of 14 and 29 bytes, so `off` goes 6, 20, 49 and must end at the block
// size.
std::vector<std::string> server_names(const char* port, NRT_STATUS* status = nullptr) {
    NRT_HANDLE h = 0;
    NRT_STATUS s = nrt_server_list(port, &h);
    if (status) *status = s;
    std::vector<std::string> out;
    if (s != NRT_OK) return out;
    const auto* p = static_cast<const uint8_t*>(nrt_mem_lock(h));
    uint32_t size = nrt_mem_size(h);
    uint16_t count = get16(p);
    size_t off = 2 + 2u * count;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t len = get16(p + 2 + 2 * i);
        EXPECT_LE(off + len, size);
        out.emplace_back(reinterpret_cast<const char*>(p + off), len);
        off += len;
    }
    EXPECT_EQ(off, size) << "the block holds the names and nothing else";
    nrt_mem_unlock(h);
    EXPECT_EQ(nrt_mem_free(h), NRT_OK) << "the caller frees the list";
    return out;
}

TEST_F(EnvTest, ServersPerPort) {
    // The names keep the order of the setting and come out canonical: in the three-part
    // "Archiv/Vertrieb/Firma" the middle part becomes OU.
    EXPECT_EQ(server_names("TCPIP"),
              (std::vector<std::string>{"CN=Hub/O=Firma", "CN=Archiv/OU=Vertrieb/O=Firma"}));
    EXPECT_EQ(server_names("lan0"), (std::vector<std::string>{"CN=Hub/O=Firma"}));
    NRT_STATUS s = NRT_OK;
    EXPECT_TRUE(server_names("X25", &s).empty());
    EXPECT_EQ(s, NRT_ERR_UNKNOWN_PORT);
}

// One row of the path table. `name` becomes the test's name, so it must be unique and
// alphanumeric; `path` is compared just for rows expecting NRT_OK and stays empty in the others.
struct NetCase {
    const char* name;
    const char* port;
    const char* server;
    NRT_STATUS expected;
    const char* path;
};

class NetworkPathTest : public EnvTest, public ::testing::WithParamInterface<NetCase> {};

TEST_P(NetworkPathTest, BuildsServerPaths) {
    char buf[128];
    uint32_t len = 0;
    ASSERT_EQ(nrt_network_path(GetParam().port, GetParam().server, "apps\\x.nsf", buf, sizeof buf, &len),
              GetParam().expected);
    if (GetParam().expected == NRT_OK) {
        EXPECT_STREQ(buf, GetParam().path);
        EXPECT_EQ(len, std::strlen(GetParam().path));
    }
}

// An empty or null port means no port check, and an empty or null server gives the local path
// unchanged. X25 fails although the server is known, because the Ports setting doesn't list it.
INSTANTIATE_TEST_SUITE_P(
    Notesrt, NetworkPathTest,
    ::testing::Values(NetCase{"Canonical", "", "CN=Hub/O=Firma", NRT_OK, "CN=Hub/O=Firma!!apps\\x.nsf"},
                      NetCase{"Abbreviated", "", "archiv/vertrieb/firma", NRT_OK,
                              "CN=Archiv/OU=Vertrieb/O=Firma!!apps\\x.nsf"},
                      NetCase{"KnownPort", "tcpip", "Hub/Firma", NRT_OK, "CN=Hub/O=Firma!!apps\\x.nsf"},
                      NetCase{"NoServer", "", "", NRT_OK, "apps\\x.nsf"},
                      NetCase{"NullServer", nullptr, nullptr, NRT_OK, "apps\\x.nsf"},
                      NetCase{"UnknownServer", "", "CN=Nix/O=Firma", NRT_ERR_UNKNOWN_SERVER, ""},
                      NetCase{"UnknownPort", "X25", "Hub/Firma", NRT_ERR_UNKNOWN_PORT, ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(EnvTest, NetworkPathIsNeverCut) {
    // Filled beforehand, so the empty string at the end proves the failed call cleared the buffer.
    // The full path has 21 characters and would need 22 bytes.
    char buf[10] = "xxxxxxxxx";
    uint32_t len = 0;
    EXPECT_EQ(nrt_network_path("", "Hub/Firma", "x.nsf", buf, sizeof buf, &len), NRT_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(len, std::strlen("CN=Hub/O=Firma!!x.nsf")) << "the length needed";
    EXPECT_STREQ(buf, "");
}

TEST_F(EnvTest, ServerFoldersComeFromTheSettingsOrTheDefault) {
    // The settings key is the abbreviated name with underscores for slashes:
    // ServerDir_Archiv_Vertrieb_Firma. Hub has no such line and falls back to servers/Hub_Firma,
    // built from the abbreviated name even though the call gives the canonical one.
    ASSERT_EQ(nrt_db_create("Archiv/Vertrieb/Firma!!a.nsf", 0xFF01, 0), NRT_OK);
    EXPECT_TRUE(fs::exists(dir.file("elsewhere/archiv/a.nsf")));
    ASSERT_EQ(nrt_db_create("CN=Hub/O=Firma!!b.nsf", 0xFF01, 0), NRT_OK);
    EXPECT_TRUE(fs::exists(dir.file("servers/Hub_Firma/b.nsf")));
}

} // namespace
