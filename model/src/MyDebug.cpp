#include "model/MyDebug.h"

#include <QFile>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// Blocks handed over in order and written in that order by a thread of its own; the blocks
// written go back, emptied, to be filled again.
class MyDebug::Writer {
  public:
    explicit Writer(QIODevice* device) : device_(device), thread_([this] { run(); }) {}
    ~Writer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        ready_.notify_one();
        thread_.join(); // after the last block is written
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Queues the block; returns an empty one to fill next. Waits while much is queued, so a disk
    // slower than the tracing does not gather the log in memory.
    std::string Hand(std::string&& block) {
        std::unique_lock lock(mutex_);
        space_.wait(lock, [this] { return queue_.size() < kQueued; });
        queue_.push_back(std::move(block));
        std::string spare;
        if (!spares_.empty()) {
            spare = std::move(spares_.back());
            spares_.pop_back();
        }
        lock.unlock();
        ready_.notify_one();
        return spare;
    }
    // Waits until every block handed over is written.
    void Drain() {
        std::unique_lock lock(mutex_);
        space_.wait(lock, [this] { return queue_.empty() && !writing_; });
    }

  private:
    static constexpr size_t kQueued = 64;

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ready_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) return; // stopped, and everything written
            std::string block = std::move(queue_.front());
            queue_.pop_front();
            writing_ = true;
            lock.unlock();
            device_->write(block.data(), static_cast<qint64>(block.size()));
            block.clear();
            lock.lock();
            writing_ = false;
            if (spares_.size() < 4) spares_.push_back(std::move(block));
            space_.notify_all();
        }
    }

    QIODevice* device_;
    std::mutex mutex_;
    std::condition_variable ready_; // a block queued, or the end
    std::condition_variable space_; // a block written
    std::deque<std::string> queue_;
    std::vector<std::string> spares_;
    bool writing_ = false;
    bool stop_ = false;
    std::thread thread_; // last: it starts once the rest is in place
};

std::unique_ptr<MyDebug> TheDebug;

MyDebug::MyDebug() {
    openFile(DefaultFileName());
}

MyDebug::MyDebug(const QString& fileName) {
    openFile(fileName);
}

MyDebug::MyDebug(QIODevice* device) {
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
    try {
        writer_ = std::make_unique<Writer>(device_);
    } catch (const std::system_error&) {
        // No thread to spare: the blocks are written by the tracing thread.
    }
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
    flush();
    writer_.reset();
    if (ownedDevice_) ownedDevice_->close();
}

void MyDebug::flush() {
    if (device_ && !pending_.empty()) {
        if (writer_) {
            pending_ = writer_->Hand(std::move(pending_));
            return;
        }
        device_->write(pending_.data(), static_cast<qint64>(pending_.size()));
    }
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
    const QString name = sVal.mid(2);
    DebugClass& found = record(name);
    found.ClassName = name;
    count(found, sVal.isEmpty() ? QChar() : sVal.at(0));
}

MyDebug::Literal& MyDebug::literal(const char* name) {
    Literal*& slot = recent_[(reinterpret_cast<quintptr>(name) >> 3) % recent_.size()];
    if (slot && slot->key == name) return *slot;
    Literal* found = literals_.value(name, nullptr);
    if (!found) {
        QString text = QString::fromLatin1(name);
        record(text);
        Literal& added = literalStore_.emplace_back();
        added.key = name;
        added.position = classes_.PositionOf(text);
        added.name = text;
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

void MyDebug::PrintTrace(char kind, const char* name, long count) {
    if (count <= 0) return;
    const Literal& cached = literal(name);
    if (device_) {
        // The first copy is written whole, then the written copies are doubled over.
        const size_t line = cached.line.size();
        const size_t at = pending_.size();
        const size_t total = line * static_cast<size_t>(count);
        pending_.resize(at + total);
        char* out = pending_.data() + at;
        std::memcpy(out, cached.line.data(), line);
        out[0] = kind;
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
    if (writer_) writer_->Drain();
    if (auto* file = qobject_cast<QFile*>(device_)) file->flush();
}
