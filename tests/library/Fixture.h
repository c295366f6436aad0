// Test fixtures for the access library: a temporary data directory with its
// settings file, databases built through the runtime's own calls, and a
// capture of the message boxes the library shows.
#pragma once

#include "notesrt/notesrt.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace libtest {

// A data directory of its own, made the runtime's through $NOTESRT_DATA.
class DataDir {
  public:
    explicit DataDir(const std::string& settings = "");
    ~DataDir();
    DataDir(const DataDir&) = delete;
    DataDir& operator=(const DataDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& relative) const { return path_ + "/" + relative; }
    void makeFolder(const std::string& relative) const;
    // Adds lines to the settings file; before the runtime starts.
    void addSettings(const std::string& lines) const;

  private:
    std::string path_;
};

// One item of a document being built.
struct Item {
    enum Kind { Text, TextList, Number, Time, Error };
    std::string name;
    Kind kind = Text;
    std::vector<std::string> texts;
    double number = 0;
    NRT_TIMEDATE when{};

    static Item text(std::string name, std::string value);
    static Item list(std::string name, std::vector<std::string> values);
    static Item num(std::string name, double value);
    static Item date(std::string name, int year, int month, int day, int hour = 0, int minute = 0,
                     int second = 0);
};

struct ViewColumn {
    std::string item;
    std::string sort; // "", "asc", "desc", "asc,category"
};

// A database created and held open while it is filled; closed by the destructor.
class DbBuilder {
  public:
    explicit DbBuilder(const std::string& path, const std::string& info = "");
    ~DbBuilder();
    DbBuilder(const DbBuilder&) = delete;
    DbBuilder& operator=(const DbBuilder&) = delete;

    NRT_HANDLE handle() const { return db_; }
    NRT_NOTEID addDocument(const std::vector<Item>& items);
    NRT_NOTEID addView(const std::string& title, const std::vector<ViewColumn>& columns,
                       const std::vector<std::string>& forms = {});
    NRT_NOTEID addDesign(uint16_t noteClass, const std::string& title);
    void close();

  private:
    NRT_HANDLE db_ = 0;
};

// A small database of cases, "cases.nsf" in the data directory:
//   view "Cases|byType": Typ (sorted, categorised), Auftrag (sorted), Betrag, Erstellt, Nummer
//     rows: [Antrag] a1, a2, [Beschwerde] b1 (B-1)
//   view "Flat": Auftrag sorted, documents of form "Case" only: a1, a2, b1
//   view "Nothing": documents of form "None": no rows
struct CasesDb {
    NRT_NOTEID a1 = 0;
    NRT_NOTEID a2 = 0;
    NRT_NOTEID b1 = 0;
    NRT_NOTEID memo = 0; // a document of form "Memo", in no view
    static CasesDb build(const std::string& path = "cases.nsf");
};

// What one message box showed.
struct Box {
    std::string text;
    std::string caption;
    unsigned type = 0;
};

// Captures every box while it lives.
class BoxCapture {
  public:
    BoxCapture();
    ~BoxCapture();
    BoxCapture(const BoxCapture&) = delete;
    BoxCapture& operator=(const BoxCapture&) = delete;

    const std::vector<Box>& boxes() const { return boxes_; }
    void clear() { boxes_.clear(); }

  private:
    static int handler(const char* text, const char* caption, unsigned type, void* context);
    std::vector<Box> boxes_;
};

// Base of the library tests: a fresh data directory, the runtime started for
// building fixtures, boxes captured; the library and the runtime ended after
// each test.
class LibraryTest : public ::testing::Test {
  protected:
    explicit LibraryTest(const std::string& settings = "");
    void TearDown() override;

    DataDir data_;
    BoxCapture boxes_;
};

} // namespace libtest
