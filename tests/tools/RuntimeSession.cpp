/*
 * Gives the tool tests their surroundings: temporary folders, a runtime started on a chosen data
 * directory, and short ways to read notes, views and files. RuntimeOn passes the directory through
 * the environment, which the whole process shares, and puts the former value back at the end, so
 * two of these objects may nest but not overlap otherwise. The view and search helpers report a
 * failed call as a test failure and still return what they have.
 */
#include "RuntimeSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace toolstest {

TempDir::TempDir() {
    // mkdtemp writes the final name over the X's, so it needs a writable string, and that same
    // string becomes the path.
    std::string templ = (fs::temp_directory_path() / "tools-test-XXXXXX").string();
    if (!::mkdtemp(templ.data())) throw std::runtime_error("no temporary folder");
    m_path = templ;
}

TempDir::~TempDir() {
    // With an error code remove_all reports instead of throwing, which a destructor must not do.
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

std::vector<std::string> TempDir::entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_path))
        names.push_back(e.path().filename().string());
    // The directory iterator promises no order.
    std::sort(names.begin(), names.end());
    return names;
}

RuntimeOn::RuntimeOn(const std::string& dataDir) {
    // Copied before setenv, which may invalidate the pointer. An empty m_old means that the
    // variable was not set, and the destructor then removes it.
    if (const char* v = std::getenv("NOTESRT_DATA")) m_old = v;
    ::setenv("NOTESRT_DATA", dataDir.c_str(), 1);
    m_status = nrt_start();
}

RuntimeOn::~RuntimeOn() {
    nrt_end();
    if (m_old)
        ::setenv("NOTESRT_DATA", m_old->c_str(), 1);
    else
        ::unsetenv("NOTESRT_DATA");
}

std::string OpenNote::text(const char* item) const {
    char buf[4096];
    // The returned length marks the end of the text, not a terminator in the buffer.
    const uint16_t n = nrt_item_get_text(m_handle, item, buf, sizeof buf, nullptr);
    return std::string(buf, n);
}

std::vector<Row> viewRows(NRT_HANDLE db, const char* view) {
    std::vector<Row> rows;
    NRT_NOTEID viewId = 0;
    EXPECT_EQ(nrt_design_find(db, view, NRT_NOTE_CLASS_VIEW, &viewId), NRT_OK) << view;
    NRT_HANDLE coll = 0;
    EXPECT_EQ(nrt_collection_open(db, db, viewId, 0, 0, &coll, nullptr), NRT_OK) << view;
    if (!coll) return rows;
    NRT_COLLECTION_POSITION pos{};
    pos.tumbler[0] = 1;
    NRT_HANDLE buffer = 0;
    uint32_t length = 0, read = 0;
    EXPECT_EQ(nrt_collection_read(coll, &pos, 0, 0, NRT_NAVIGATE_NEXT, NRT_READ_ALL,
                                  NRT_READ_NOTEID | NRT_READ_SUMMARY, &buffer, &length, nullptr, &read,
                                  nullptr),
              NRT_OK);
    if (buffer) {
        const auto* p = static_cast<const unsigned char*>(nrt_mem_lock(buffer));
        const uint32_t size = nrt_mem_size(buffer);
        auto get16 = [p](size_t at) { return static_cast<uint16_t>(p[at] | (p[at + 1] << 8)); };
        size_t at = 0;
        // A record is a 4-byte note id, a 2-byte length that counts itself, a 2-byte value count,
        // one 2-byte length per value, then the values. One text "abc" has value length 5 (type
        // and 3 bytes) and total 2 + 2 + 2 + 5 = 11, so the next record starts 4 + 11 = 15 bytes
        // on.
        for (uint32_t r = 0; r < read && at + 8 <= size; ++r) {
            Row row{};
            std::memcpy(&row.id, p + at, 4);
            const uint16_t total = get16(at + 4);
            const uint16_t count = get16(at + 6);
            if (count > 0) {
                const uint16_t len = get16(at + 8);
                const size_t value = at + 8 + 2u * count;
                // A list holds its type, the entry count and the entry lengths before the texts:
                // with two entries the first text starts 4 + 2 * 2 = 8 bytes into the value.
                if (len >= 2 && get16(value) == NRT_TYPE_TEXT)
                    row.first.assign(reinterpret_cast<const char*>(p + value + 2), len - 2u);
                else if (len >= 6 && get16(value) == NRT_TYPE_TEXT_LIST && get16(value + 2) > 0)
                    row.first.assign(reinterpret_cast<const char*>(p + value + 4 + 2u * get16(value + 2)),
                                     get16(value + 4));
            }
            rows.push_back(row);
            at += 4u + total;
        }
        nrt_mem_unlock(buffer);
        nrt_mem_free(buffer);
    }
    nrt_collection_close(coll);
    return rows;
}

std::vector<NRT_NOTEID> notesOfClass(NRT_HANDLE db, uint16_t noteClass) {
    std::vector<NRT_NOTEID> ids;
    // The lambda captures nothing, so that it converts to a plain function pointer; the vector
    // travels through param.
    auto callback = [](void* param, const NRT_SEARCH_MATCH* match, const void*, uint32_t) -> NRT_STATUS {
        static_cast<std::vector<NRT_NOTEID>*>(param)->push_back(match->id);
        return NRT_OK;
    };
    EXPECT_EQ(nrt_db_search(db, nullptr, nullptr, 0, noteClass, nullptr, callback, &ids, nullptr), NRT_OK);
    return ids;
}

std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened yields an empty string, the same as an empty file.
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& name, const std::string& text) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << text;
}

} // namespace toolstest
