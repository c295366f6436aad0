/*
 * Runs listData on a data directory that is built anew for each ListingTest case from
 * listing.json, once untouched and then with a failing call or a bad file put in. The untouched
 * run must equal the stored listing byte for byte. The spoilt runs look at both results: the
 * listing, which marks the bad part and still shows the rest, and the error text, which names the
 * same part. The last test does without the fixture and points the listing at an empty folder.
 */
#include "RuntimeSession.h"
#include "fixture/FixtureBuilder.h"
#include "listing/DataListing.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace kelvo::fixture;
using namespace toolstest;

namespace {

class ListingTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(buildFixtureFromFile(TOOLS_TEST_DATA "/listing.json", m_dir / "data", error)) << error;
    }
    // Runs even when an assertion has ended the test early, so an injected failure cannot reach
    // the next test in the process.
    void TearDown() override { nrt_test_clear_faults(); }
    TempDir m_dir;
};

TEST_F(ListingTest, ListsSettingsServersFoldersDatabasesAndViews) {
    std::ostringstream out;
    std::string error;
    EXPECT_TRUE(listData(m_dir / "data", out, error)) << error;
    EXPECT_EQ(out.str(), readFile(TOOLS_TEST_DATA "/listing.expected"));
    // The listing must not leave the runtime started behind it.
    EXPECT_FALSE(nrt_is_started());
}

TEST_F(ListingTest, APartThatCannotBeReadIsMarkedAndTheRestListed) {
    // One opening of a collection fails: "alle" is marked, while "Typen" and the server after it
    // must still be listed.
    nrt_test_fail("collection_open", NRT_ERR_IO, 1);
    std::ostringstream out;
    std::string error;
    EXPECT_FALSE(listData(m_dir / "data", out, error));
    const std::string text = out.str();
    EXPECT_NE(text.find("      view \"alle\": \n        ! the view cannot be opened: "), std::string::npos)
        << text;
    EXPECT_NE(text.find("view \"Typen\\nach Typ|bytype\": 2 documents in 2 categories"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Server CN=Archiv/O=Firma\n  b.nsf: \"Archiv\""), std::string::npos) << text;
    // rfind from position 0 can match only at the start, so the error has to begin with the data
    // directory.
    EXPECT_EQ(error.rfind(m_dir / "data" + ": the view cannot be opened: ", 0), 0u) << error;
}

// A damaged or foreign ".nsf" is not left out: it is marked where it lies, and the listing fails.
TEST_F(ListingTest, ADamagedDatabaseFileIsMarked) {
    writeFile(m_dir / "data/local/a/kaputt.nsf", "no database");
    std::ostringstream out;
    std::string error;
    EXPECT_FALSE(listData(m_dir / "data", out, error));
    const std::string text = out.str();
    EXPECT_NE(text.find("    ! kaputt.nsf: cannot be opened: File is not a database or is damaged"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("view \"Typen\\nach Typ|bytype\": 2 documents in 2 categories"), std::string::npos)
        << text;
    EXPECT_EQ(error.rfind(m_dir / "data" + ": kaputt.nsf: cannot be opened: ", 0), 0u) << error;
}

// A file name from the data cannot break a line of the listing or turn the text after it.
TEST_F(ListingTest, ANameWithControlsIsListedAsText) {
    writeFile(m_dir / "data/local/a/kap\u202Eutt\nneu.nsf", "no database");
    std::ostringstream out;
    std::string error;
    EXPECT_FALSE(listData(m_dir / "data", out, error));
    const std::string text = out.str();
    // Shown as the program shows names: the line feed escaped, the override closed within the name.
    const std::string shown = "\u2068kap\u202Eutt\\nneu.nsf\u202C\u2069";
    EXPECT_NE(text.find("    ! " + shown + ": cannot be opened: "), std::string::npos) << text;
    // With the name found above, equal first and last positions mean that the override stands in
    // the listing exactly once.
    EXPECT_EQ(text.find("\u202E"), text.rfind("\u202E")) << text;
    EXPECT_NE(error.find(shown + ": cannot be opened"), std::string::npos) << error;
}

TEST(ListingStartTest, AFolderWithoutSettingsIsNoDataDirectory) {
    TempDir dir;
    std::ostringstream out;
    std::string error;
    EXPECT_FALSE(listData(dir.path(), out, error));
    // The failed start must show in the error alone, with no half-begun listing.
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(error.rfind(dir.path() + ": not a data directory the runtime can start on: ", 0), 0u) << error;
}

} // namespace
