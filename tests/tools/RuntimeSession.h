#pragma once

#include <notesrt/notesrt.h>

#include <optional>
#include <string>
#include <vector>

namespace toolstest {

/** A fresh temporary folder, removed with everything in it. */
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    /** Names in the folder, sorted. */
    std::vector<std::string> entries() const;

  private:
    std::string m_path;
};

/** The runtime started on a data directory for the life of the object. */
class RuntimeOn {
  public:
    explicit RuntimeOn(const std::string& dataDir);
    ~RuntimeOn();
    RuntimeOn(const RuntimeOn&) = delete;
    RuntimeOn& operator=(const RuntimeOn&) = delete;
    NRT_STATUS status() const { return m_status; }

  private:
    NRT_STATUS m_status;
    std::optional<std::string> m_old;
};

/** One open database, closed with the object. */
class OpenDb {
  public:
    explicit OpenDb(const std::string& path) { m_status = nrt_db_open(path.c_str(), &m_handle); }
    ~OpenDb() {
        if (m_handle) nrt_db_close(m_handle);
    }
    OpenDb(const OpenDb&) = delete;
    OpenDb& operator=(const OpenDb&) = delete;
    NRT_HANDLE get() const { return m_handle; }
    NRT_STATUS status() const { return m_status; }

  private:
    NRT_HANDLE m_handle = 0;
    NRT_STATUS m_status;
};

/** One open note, closed with the object. */
class OpenNote {
  public:
    OpenNote(NRT_HANDLE db, NRT_NOTEID id) { m_status = nrt_note_open(db, id, 0, &m_handle); }
    ~OpenNote() {
        if (m_handle) nrt_note_close(m_handle);
    }
    OpenNote(const OpenNote&) = delete;
    OpenNote& operator=(const OpenNote&) = delete;
    NRT_HANDLE get() const { return m_handle; }
    NRT_STATUS status() const { return m_status; }
    std::string text(const char* item) const;

  private:
    NRT_HANDLE m_handle = 0;
    NRT_STATUS m_status;
};

/** A view row: its note id and its first summary value as text (numbers and times empty). */
struct Row {
    NRT_NOTEID id;
    std::string first;
};
/** All rows of the view with that name or alias, in view order. */
std::vector<Row> viewRows(NRT_HANDLE db, const char* view);

/** Note ids of one class in note-id order. */
std::vector<NRT_NOTEID> notesOfClass(NRT_HANDLE db, uint16_t noteClass);

std::string readFile(const std::string& name);
void writeFile(const std::string& name, const std::string& text);

} // namespace toolstest
