/*
 * Writes a trace log and counts for each traced name how often it was initialized and terminated;
 * the destructor appends these totals. Lines gather in pending_ and go to the device in blocks,
 * except that myLog pushes them out at once. myPrint takes a finished line, while PrintTrace takes
 * a kind letter and a name whose line and record position are cached. Without a device the
 * counting goes on, but nothing is written.
 */
#include "model/MyDebug.h"

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstring>

std::unique_ptr<MyDebug> TheDebug;

MyDebug::MyDebug() {
    openFile(DefaultFileName());
}

MyDebug::MyDebug(const QString& fileName) {
    openFile(fileName);
}

MyDebug::MyDebug(QIODevice* device) {
    // The device is not owned: it has to outlive this object, whose destructor still writes the
    // totals to it.
    if (device && device->isWritable()) device_ = device;
}

void MyDebug::openFile(const QString& fileName) {
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "Trace log \"%s\" cannot be created (%s); tracing is off.\n",
                     qUtf8Printable(fileName), qUtf8Printable(file->errorString()));
        return;
    }
    ownedDevice_ = std::move(file);
    device_ = ownedDevice_.get();
}

namespace {
// Lines are handed to the device in blocks of about this size.
constexpr size_t kBlock = 64 * 1024;
} // namespace

MyDebug::~MyDebug() {
    for (const DebugClass& record : classes_)
        writeLine(QStringLiteral("%1, I: %2, T: %3")
                      .arg(record.ClassName)
                      .arg(record.Initialize)
                      .arg(record.Terminate));
    // The totals may still sit in pending_, so they must go out before the file is closed. A
    // borrowed device stays open.
    flush();
    if (ownedDevice_) ownedDevice_->close();
}

void MyDebug::flush() {
    if (device_ && !pending_.empty()) device_->write(pending_.data(), static_cast<qint64>(pending_.size()));
    pending_.clear(); // keeps the capacity for the next block
}

void MyDebug::writeLine(const QString& line) {
    if (!device_) return;
    const QByteArray utf8 = line.toUtf8();
    pending_.append(utf8.constData(), static_cast<size_t>(utf8.size()));
    pending_.append("\r\n", 2);
    if (pending_.size() >= kBlock) flush();
}

DebugClass& MyDebug::record(const QString& name) {
    if (DebugClass* found = classes_.Find(name)) return *found;
    classes_.Add(DebugClass{}, name);
    // Items count from 1, so the last position is the record just added.
    return classes_.Item(classes_.Count());
}

void MyDebug::count(DebugClass& record, QChar kind) {
    if (kind == u'T' || kind == u't')
        ++record.Terminate;
    else if (kind == u'I' || kind == u'i' || kind == u'L' || kind == u'l')
        ++record.Initialize;
}

void MyDebug::myPrint(const QString& sVal) {
    writeLine(sVal);
    // The line is a kind letter, one separator and the name: "L frmProgress" adds one
    // initialization to frmProgress.
    const QString name = sVal.mid(2);
    DebugClass& found = record(name);
    found.ClassName = name;
    count(found, sVal.isEmpty() ? QChar() : sVal.at(0));
}

// The cache goes by the address of the name and not by its text, so name must point to text that
// stays in place unchanged, as a string literal does. Equal texts at two addresses get two entries
// here, but both lead to the same record.
MyDebug::Literal& MyDebug::literal(const char* name) {
    // The names' addresses lie close together, often a multiple of a small power of two apart:
    // mixed, they land in different slots.
    const auto mixed = static_cast<uint64_t>(reinterpret_cast<quintptr>(name)) * 0x9E3779B97F4A7C15ull;
    // The shift leaves the top 6 bits, so the slot number runs from 0 to 63.
    Literal*& slot = recent_[static_cast<size_t>(mixed >> 58)];
    if (slot && slot->key == name) return *slot;
    Literal* found = literals_.value(name, nullptr);
    if (!found) {
        QString text = QString::fromLatin1(name);
        record(text);
        // literals_ and recent_ keep pointers to these elements, so the store must not move them
        // as it grows.
        Literal& added = literalStore_.emplace_back();
        added.key = name;
        added.position = classes_.PositionOf(text);
        added.name = text;
        // The question mark only holds the place that PrintTrace overwrites with the kind letter.
        added.line = std::string("? ") + name + "\r\n";
        literals_.insert(name, &added);
        found = &added;
    }
    slot = found;
    return *found;
}

void MyDebug::PrintTrace(char kind, const char* name) {
    const Literal& cached = literal(name);
    if (device_) {
        const size_t at = pending_.size();
        pending_ += cached.line;
        pending_[at] = kind;
        if (pending_.size() >= kBlock) flush();
    }
    DebugClass& found = classes_.Item(cached.position);
    // Mostly the record already holds this very text; a copy would only touch its reference count.
    if (found.ClassName.constData() != cached.name.constData()) found.ClassName = cached.name;
    count(found, QLatin1Char(kind));
}

// Has the effect of count single calls: the same lines and the same totals. A count of zero or
// less does nothing, not even create a record.
void MyDebug::PrintTrace(char kind, const char* name, long count) {
    if (count <= 0) return;
    const Literal& cached = literal(name);
    if (device_) {
        // The first copy is written whole, then the written copies are doubled over.
        const size_t line = cached.line.size();
        const size_t at = pending_.size();
        const size_t total = line * static_cast<size_t>(count);
        // The whole run is placed in pending_ before the size is checked, so the buffer can grow
        // well beyond kBlock.
        pending_.resize(at + total);
        char* out = pending_.data() + at;
        std::memcpy(out, cached.line.data(), line);
        out[0] = kind;
        // For five lines the finished copies grow 1, 2, 4, 5. A step is never longer than what is
        // done, so source and target do not overlap, as memcpy requires.
        for (size_t done = line; done < total;) {
            const size_t step = std::min(done, total - done);
            std::memcpy(out + done, out, step);
            done += step;
        }
        if (pending_.size() >= kBlock) flush();
    }
    DebugClass& found = classes_.Item(cached.position);
    if (found.ClassName.constData() != cached.name.constData()) found.ClassName = cached.name;
    if (kind == 'T' || kind == 't')
        found.Terminate += count;
    else if (kind == 'I' || kind == 'i' || kind == 'L' || kind == 'l')
        found.Initialize += count;
}

void MyDebug::myLog(const QString& sLog) {
    writeLine(QStringLiteral("LOG: ") + sLog);
    // Log lines are rare and meant for diagnosis, so they reach the disk at once.
    flush();
    // QFile has a buffer of its own behind write; a device of another kind is left to its own
    // buffering.
    if (auto* file = qobject_cast<QFile*>(device_)) file->flush();
}
