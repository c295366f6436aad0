// Settings, user name, servers and network paths.
#include "support.h"

using namespace nrt_test;

namespace {

class EnvTest : public RuntimeTest {
  protected:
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
    std::string get(const char* name, uint16_t cap = 256, uint32_t* full = nullptr) {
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
    EXPECT_NE(file.find("[Section]\nmailfile=mail/neu.nsf\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("second line"), std::string::npos) << "later lines of the key go";
    EXPECT_EQ(file.find("Ports"), std::string::npos);
    nrt_end();
    ASSERT_EQ(nrt_start(), NRT_OK);
    EXPECT_EQ(get("MAILFILE"), "mail/neu.nsf");
    EXPECT_EQ(get("neu"), "1");
    for (const char* bad : {"", "a=b", "x\ny", "; comment", "[s]"})
        EXPECT_EQ(nrt_env_set(bad, "v"), NRT_ERR_INVALID_ARGUMENT) << bad;
    EXPECT_EQ(nrt_env_set("Key", "two\nlines"), NRT_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(nrt_env_set(nullptr, "v"), NRT_ERR_INVALID_ARGUMENT);
}

TEST_F(EnvTest, DirectorySettingMovesTheLocalTree) {
    fs::create_directories(dir.file("local"));
    ASSERT_EQ(nrt_env_set("Directory", "local"), NRT_OK);
    ASSERT_EQ(nrt_db_create("x.nsf", 0xFF01, 0), NRT_OK);
    EXPECT_TRUE(fs::exists(dir.file("local/x.nsf")));
    EXPECT_EQ(get("Directory"), "local");
}

TEST_F(EnvTest, UserNameIsCanonical) {
    char buf[64];
    ASSERT_EQ(nrt_user_name(buf, sizeof buf), NRT_OK);
    EXPECT_STREQ(buf, "CN=Anna Berg/O=Firma");
    EXPECT_EQ(nrt_user_name(buf, 10), NRT_ERR_BUFFER_TOO_SMALL) << "a name is never cut";
    ASSERT_EQ(nrt_env_set("UserName", ""), NRT_OK);
    EXPECT_EQ(nrt_user_name(buf, sizeof buf), NRT_ERR_BAD_SETTINGS);
}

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
    EXPECT_EQ(server_names("TCPIP"),
              (std::vector<std::string>{"CN=Hub/O=Firma", "CN=Archiv/OU=Vertrieb/O=Firma"}));
    EXPECT_EQ(server_names("lan0"), (std::vector<std::string>{"CN=Hub/O=Firma"}));
    NRT_STATUS s = NRT_OK;
    EXPECT_TRUE(server_names("X25", &s).empty());
    EXPECT_EQ(s, NRT_ERR_UNKNOWN_PORT);
}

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
    char buf[10] = "xxxxxxxxx";
    uint32_t len = 0;
    EXPECT_EQ(nrt_network_path("", "Hub/Firma", "x.nsf", buf, sizeof buf, &len), NRT_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(len, std::strlen("CN=Hub/O=Firma!!x.nsf")) << "the length needed";
    EXPECT_STREQ(buf, "");
}

TEST_F(EnvTest, ServerFoldersComeFromTheSettingsOrTheDefault) {
    ASSERT_EQ(nrt_db_create("Archiv/Vertrieb/Firma!!a.nsf", 0xFF01, 0), NRT_OK);
    EXPECT_TRUE(fs::exists(dir.file("elsewhere/archiv/a.nsf")));
    ASSERT_EQ(nrt_db_create("CN=Hub/O=Firma!!b.nsf", 0xFF01, 0), NRT_OK);
    EXPECT_TRUE(fs::exists(dir.file("servers/Hub_Firma/b.nsf")));
}

} // namespace
