// Test support: a temporary data directory with its settings file, a started runtime, and decoders of
// the runtime's byte formats written here independently of the code that writes them.
#pragma once

#include "notesrt/notesrt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace nrt_test {

namespace fs = std::filesystem;

// Contents of the notesrt.ini that SetUp writes before the runtime starts. A fixture that needs
// other settings overrides RuntimeTest::settings() instead of changing this text, which every
// fixture without an override gets.
inline std::string default_settings() {
    return "; test data directory\n"
           "UserName=CN=Anna Berg/O=Firma\n"
           "Ports=TCPIP\n"
           "TCPIP_Servers=CN=Hub/O=Firma;Archiv/Firma\n"
           "MailFile=mail/aberg.nsf\n";
}

// A fresh folder below the system's temporary directory, removed again at the end.
class TempDir {
  public:
    // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, NUL-terminated copy
    // of the template rather than the string itself.
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "notesrt-test-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        const char* made = ::mkdtemp(buf.data());
        if (!made) throw std::runtime_error("mkdtemp failed");
        path_ = made;
    }
    // The error_code overload reports a failed removal through ec instead of throwing, which a
    // destructor must not do. The error is ignored, so a folder that cannot be removed simply
    // stays behind.
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Two objects with the same path would both remove the folder, the first one while the other
    // still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& rel) const { return path_ + "/" + rel; }

  private:
    std::string path_;
};

// Creates missing parent folders first, so rel paths such as "mail/x.nsf" work, and replaces a
// file that already exists.
inline void write_file(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty string, so callers cannot tell it from an empty
// file.
inline std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// A started runtime over a data directory of its own.
class RuntimeTest : public ::testing::Test {
  protected:
    // The settings file and NOTESRT_DATA are in place before nrt_start is called. If the start
    // fails, the ASSERT makes GoogleTest skip the test body, but TearDown still runs.
    void SetUp() override {
        write_file(dir.file("notesrt.ini"), settings());
        ::setenv("NOTESRT_DATA", dir.path().c_str(), 1);
        ASSERT_EQ(nrt_start(), NRT_OK);
    }
    // Runs before the members are destroyed, so nrt_end comes before dir removes the data
    // directory. The faults and both clocks are reset here because a test may have changed them
    // and the next test runs in the same process.
    void TearDown() override {
        nrt_end();
        nrt_test_clear_faults();
        nrt_test_freeze_clock(nullptr);
        nrt_test_freeze_monotonic_clock(nullptr);
    }
    // Called from SetUp and not from a constructor, so an override in a derived fixture takes
    // effect.
    virtual std::string settings() { return default_settings(); }

    // Creates and opens a database; the handle is closed by nrt_end.
    NRT_HANDLE make_db(const std::string& path = "test.nsf") {
        // The helpers use EXPECT because ASSERT cannot be used in a function that returns a value.
        // After a failure they carry on and the test is marked as failed.
        EXPECT_EQ(nrt_db_create(path.c_str(), 0xFF01, 0), NRT_OK);
        NRT_HANDLE db = 0;
        EXPECT_EQ(nrt_db_open(path.c_str(), &db), NRT_OK);
        return db;
    }

    // Stores a document with text items given as name/value pairs; returns its note id.
    NRT_NOTEID make_doc(NRT_HANDLE db, const std::vector<std::pair<std::string, std::string>>& texts) {
        NRT_HANDLE note = 0;
        EXPECT_EQ(nrt_note_create(db, &note), NRT_OK);
        for (const auto& [name, value] : texts)
            EXPECT_EQ(nrt_item_set_text(note, name.c_str(), value.c_str(), 0xFFFF), NRT_OK);
        // The note is stored before its id is read, and the id is read while the handle is still
        // open. The returned id is a plain number that the caller can use after the close.
        EXPECT_EQ(nrt_note_update(note, 0), NRT_OK);
        NRT_NOTEID id = 0;
        EXPECT_EQ(nrt_note_header_get(note, NRT_HEADER_NOTEID, &id), NRT_OK);
        EXPECT_EQ(nrt_note_close(note), NRT_OK);
        return id;
    }

    // Stores a view note.
    NRT_NOTEID make_view(NRT_HANDLE db, const std::string& title, const std::vector<std::string>& forms,
                         const std::vector<std::string>& columns, const std::vector<std::string>& sort) {
        NRT_HANDLE note = 0;
        EXPECT_EQ(nrt_note_create(db, &note), NRT_OK);
        // The header value is passed by address, so it needs a variable of its own type.
        uint16_t cls = NRT_NOTE_CLASS_VIEW;
        EXPECT_EQ(nrt_note_header_set(note, NRT_HEADER_CLASS, &cls), NRT_OK);
        EXPECT_EQ(nrt_item_set_text(note, NRT_VIEW_ITEM_TITLE, title.c_str(), 0xFFFF), NRT_OK);
        // Appends entry by entry, so an empty vector makes no call at all and adds no such item to
        // the note.
        auto list = [&](const char* name, const std::vector<std::string>& entries) {
            for (const std::string& e : entries)
                EXPECT_EQ(nrt_item_append_text_list(note, name, e.c_str(), 0xFFFF, 1), NRT_OK);
        };
        list(NRT_VIEW_ITEM_FORMS, forms);
        list(NRT_VIEW_ITEM_COLUMNS, columns);
        list(NRT_VIEW_ITEM_SORT, sort);
        EXPECT_EQ(nrt_note_update(note, 0), NRT_OK);
        NRT_NOTEID id = 0;
        EXPECT_EQ(nrt_note_header_get(note, NRT_HEADER_NOTEID, &id), NRT_OK);
        EXPECT_EQ(nrt_note_close(note), NRT_OK);
        return id;
    }

    // GoogleTest builds a new fixture object for each test, so no two tests share a data
    // directory.
    TempDir dir;
};

// ---- Decoders ----

inline uint16_t get16(const uint8_t* p) {
    // Little-endian: the bytes 34 12 (hex) give 0x1234.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t get32(const uint8_t* p) {
    // Each byte is widened to 32 bits before the shift. As a plain int, a top byte of 0x80 or more
    // would be shifted into the sign bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A typed value as the decoders return it. The defaulted comparison covers type and bytes, so
// tests can compare directly with text_value().
struct Value {
    uint16_t type = 0; // 0: no value
    std::string data;  // without the type
    bool operator==(const Value&) const = default;
};

struct Row {
    uint32_t id = 0;
    std::vector<Value> values;
};

// Rows of a read buffer with summaries; nullopt when any length is inconsistent.
inline std::optional<std::vector<Row>> decode_summary_rows(const uint8_t* p, size_t n) {
    // Each row is [u32 id][u16 total][u16 count][u16 lengths][values], and total counts from its
    // own field, without the id. One text value "ab" has length 4 (type 2, bytes 2), so total is 4
    // + 2 + 4 = 10 and the row takes 14 bytes.
    std::vector<Row> rows;
    size_t pos = 0;
    while (pos < n) {
        if (n - pos < 8) return std::nullopt;
        Row r;
        r.id = get32(p + pos);
        uint16_t total = get16(p + pos + 4);
        uint16_t count = get16(p + pos + 6);
        // total must cover the two header words and the length table, and must fit in what follows
        // the id. The check for 8 bytes above keeps the subtraction from wrapping.
        if (total < 4 + 2u * count || n - pos - 4 < total) return std::nullopt;
        const uint8_t* table = p + pos + 4;
        size_t off = 4 + 2u * count;
        for (uint16_t i = 0; i < count; ++i) {
            uint16_t len = get16(table + 4 + 2 * i);
            if (off + len > total) return std::nullopt;
            Value v;
            // Length 0 means no value. An empty Value is still pushed, so later values keep their
            // column position. A length of 1 could not even hold the type.
            if (len) {
                if (len < 2) return std::nullopt;
                v.type = get16(table + off);
                v.data.assign(reinterpret_cast<const char*>(table + off + 2), len - 2u);
            }
            r.values.push_back(v);
            off += len;
        }
        // The lengths must use up total exactly; leftover bytes count as inconsistent too.
        if (off != total) return std::nullopt;
        rows.push_back(std::move(r));
        pos += 4 + total;
    }
    return rows;
}

struct DirItem {
    std::string name;
    Value value;
};

// Items of a directory summary; nullopt when any length is inconsistent.
inline std::optional<std::vector<DirItem>> decode_dir_summary(const uint8_t* p, size_t n) {
    // Layout: [u16 total][u16 count], then a pair of name and value length per item, then each
    // name followed directly by its value. Here total covers the whole buffer, itself included.
    if (n < 4) return std::nullopt;
    uint16_t total = get16(p), count = get16(p + 2);
    if (total != n || n < 4 + 4u * count) return std::nullopt;
    std::vector<DirItem> items(count);
    size_t off = 4 + 4u * count;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t name_len = get16(p + 4 + 4 * i), value_len = get16(p + 6 + 4 * i);
        // Unlike in a row, a value may not be absent here: it needs at least the two bytes of its
        // type.
        if (off + name_len + value_len > n || value_len < 2) return std::nullopt;
        items[i].name.assign(reinterpret_cast<const char*>(p + off), name_len);
        off += name_len;
        items[i].value.type = get16(p + off);
        items[i].value.data.assign(reinterpret_cast<const char*>(p + off + 2), value_len - 2u);
        off += value_len;
    }
    if (off != n) return std::nullopt;
    return items;
}

// A text list value without its type: [u16 count][u16 lengths][bytes].
inline std::vector<std::string> decode_text_list(const std::string& d) {
    std::vector<std::string> out;
    const auto* p = reinterpret_cast<const uint8_t*>(d.data());
    if (d.size() < 2) return out;
    uint16_t count = get16(p);
    // The text bytes start behind the length table. For "a" and "bc" the count is 2, the lengths
    // are 1 and 2, and the texts start at offsets 6 and 7.
    size_t off = 2 + 2u * count;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t len = get16(p + 2 + 2 * i);
        out.emplace_back(d.substr(off, len));
        off += len;
    }
    return out;
}

inline Value text_value(const std::string& s) {
    return Value{NRT_TYPE_TEXT, s};
}

// Reads a whole collection with summaries (or ids only) through the runtime and decodes it.
inline std::vector<Row> read_all(NRT_HANDLE coll, uint32_t mask = NRT_READ_NOTEID | NRT_READ_SUMMARY) {
    NRT_COLLECTION_POSITION pos{};
    pos.tumbler[0] = 1;
    NRT_HANDLE buf = 0;
    uint32_t read = 0, length = 0;
    // Expects the whole collection from a single call; there is no loop to fetch a remainder.
    EXPECT_EQ(nrt_collection_read(coll, &pos, 0, 0, NRT_NAVIGATE_NEXT, NRT_READ_ALL, mask, &buf, &length,
                                  nullptr, &read, nullptr),
              NRT_OK);
    std::vector<Row> rows;
    // Without a buffer there is nothing to decode or free, and the reported row count is not
    // checked.
    if (!buf) return rows;
    const auto* p = static_cast<const uint8_t*>(nrt_mem_lock(buf));
    EXPECT_EQ(length, nrt_mem_size(buf));
    if (mask & NRT_READ_SUMMARY) {
        auto decoded = decode_summary_rows(p, length);
        EXPECT_TRUE(decoded.has_value()) << "read buffer lengths are inconsistent";
        if (decoded) rows = *decoded;
    } else {
        // Without summaries the buffer is a plain array of 32-bit note ids, and the rows get no
        // values.
        EXPECT_EQ(length % 4, 0u);
        for (size_t i = 0; i + 4 <= length; i += 4)
            rows.push_back(Row{get32(p + i), {}});
    }
    EXPECT_EQ(rows.size(), read);
    // The buffer belongs to the caller after the read. The rows hold copies of its bytes, so they
    // stay valid once it is unlocked and freed.
    nrt_mem_unlock(buf);
    nrt_mem_free(buf);
    return rows;
}

} // namespace nrt_test
