#pragma once

#include "model/Collection.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

/// Counter record of one trace name.
class DebugClass {
  public:
    QString ClassName;      ///< the name as written in the latest line counted under it
    int64_t Initialize = 0; ///< creation and load lines ("I", "L")
    int64_t Terminate = 0;  ///< release lines ("T")
};

/// The trace log. Every line is a kind letter, a blank and a trace name ("I " creation, "T "
/// release, "L " window loaded); at its end the log lists, per trace name, the counts seen.
/// Lines end with CR LF and are written as UTF-8.
class MyDebug {
  public:
    /// Opens "Debug.log" in the current directory, emptying it.
    MyDebug();
    /// Opens the named file, emptying it. When it cannot be created, tracing is off and one line on
    /// standard error says so.
    explicit MyDebug(const QString& fileName);
    /// Writes to a device owned by the caller (tests); it must be open for writing and outlive
    /// this object.
    explicit MyDebug(QIODevice* device);
    ~MyDebug();
    MyDebug(const MyDebug&) = delete;
    MyDebug& operator=(const MyDebug&) = delete;

    /// Writes one line and counts it under the name from its third character on.
    void myPrint(const QString& sVal);
    /// The same as `myPrint` of the kind letter, a blank and the name, for names that are string
    /// literals (ASCII, alive for the whole run): the line the objects write at creation and release.
    void PrintTrace(char kind, const char* name);
    /// The same line `count` times, as many calls of `PrintTrace` would write it.
    void PrintTrace(char kind, const char* name, long count);
    /// Writes "LOG: " and the text; nothing is counted.
    void myLog(const QString& sLog);

    /// False when the trace file could not be created.
    bool IsOpen() const { return device_ != nullptr; }
    /// The counter records, in order of first appearance.
    const Collection<DebugClass>& Classes() const { return classes_; }

    /// Name of the trace file in the current directory.
    static QString DefaultFileName() { return QStringLiteral("Debug.log"); }

  private:
    void openFile(const QString& fileName);
    void writeLine(const QString& line);
    /// Hands the lines gathered so far to the device.
    void flush();
    DebugClass& record(const QString& name);
    void count(DebugClass& record, QChar kind);

    std::unique_ptr<QIODevice> ownedDevice_;
    QIODevice* device_ = nullptr;
    std::string pending_; ///< lines not yet handed to the device (one write per block, not per line)
    Collection<DebugClass> classes_;
    struct Literal {
        const char* key = nullptr;
        int position = 0; // in classes_, which never loses an item
        QString name;
        std::string line; // the whole line, its kind letter written over per line
    };
    Literal& literal(const char* name);
    std::deque<Literal> literalStore_; // stays where it is, so the look-ups may point into it
    QHash<const char*, Literal*> literals_;
    // A step writes two lines of a handful of names: most look-ups end here, without hashing.
    std::array<Literal*, 64> recent_{}; // by the top six bits of the mixed address
};

/// The one trace log of the program; tests may create and reset it freely. Every trace line goes
/// nowhere while it is empty.
extern std::unique_ptr<MyDebug> TheDebug;
