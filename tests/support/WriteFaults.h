#pragma once

// Writes that fail as on a real machine, made in a test: a disk that runs full, and a folder that
// even root cannot write into.
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <linux/capability.h>
#include <memory>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

/// A save file on a disk that is full: each write fails with the system's reason and writes nothing.
class FullDiskSaveFile : public QSaveFile {
  public:
    using QSaveFile::QSaveFile;

  protected:
    qint64 writeData(const char*, qint64) override {
        setErrorString(QString::fromLocal8Bit(std::strerror(ENOSPC)));
        return -1;
    }
};

/// A file to be saved in a folder of its own, and what stood in the folder before the save: a failed
/// save must leave the folder as it was.
class SaveTarget {
  public:
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("in"));
    QString file;
    QStringList before;

    /// Makes the folder, lets `make` put what stands in the save's way there (false: it cannot be
    /// made), and notes the folder's entries.
    bool Prepare(const char* place,
                 const std::function<bool(const QString& folder, const QString& file)>& make) {
        file = folder + u'/' + QLatin1String(place);
        if (!QDir().mkdir(folder) || !make(folder, file)) return false;
        before = Entries();
        return true;
    }
    QStringList Entries() const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    /// The folder's rights back after a case that took them.
    void Reopen() const { ::chmod(QFile::encodeName(folder).constData(), 0755); }
};

/// What keeps a folder's condition while a save runs: a mount, a lowered limit, rights given up.
using Held = std::shared_ptr<void>;

inline Held Holding(std::function<void()> release) {
    return Held(nullptr, [release = std::move(release)](void*) { release(); });
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

/// This thread without (`drop`) or again with the rights that let root write and search anywhere.
/// Capabilities are a thread's own: the rest of the process keeps them.
inline bool WithoutOverride(bool drop) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    const uint32_t rights = 1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH;
    data[0].effective = drop ? data[0].effective & ~rights : data[0].effective | (data[0].permitted & rights);
    return syscall(SYS_capset, &header, data) == 0;
}

/// While it stands, this thread lacks the rights that let root write and search anywhere, so a
/// folder's mode bars it as it bars anyone. Capabilities are a thread's own: the rest of the
/// process keeps them.
class WithoutRootOverride {
  public:
    WithoutRootOverride() : dropped_(WithoutOverride(true)) {}
    ~WithoutRootOverride() {
        if (dropped_) WithoutOverride(false);
    }
    WithoutRootOverride(const WithoutRootOverride&) = delete;
    WithoutRootOverride& operator=(const WithoutRootOverride&) = delete;

    /// Whether `folder` now refuses a new file; false when this machine cannot make it so.
    static bool Refuses(const QString& folder) {
        QFile probe(folder + QStringLiteral("/.probe"));
        if (!probe.open(QIODevice::WriteOnly)) return true;
        probe.remove();
        return false;
    }

  private:
    bool dropped_;
};
