#pragma once

// Names that exist but are no file to read, made in a folder of their own: a FIFO, a folder, a
// link to a device, a link in a loop, beside a missing and an unreadable file. A FIFO opened for
// reading the blocking way waits for a writer for good: the guard plays that writer while it
// stands, so a reader that waits fails instead of hanging the test run.
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

struct OddFile {
    const char* name; ///< what the name is
    QString path;
    const char* reason; ///< what the model says of it
    int number;         ///< the failure's number (ErrFile...)
    const char* german; ///< the reason in German, the program's language when none is set
};

class OddFiles {
  public:
    /// The names end in `suffix` (".awb", ".SET"), so the roads that go by the suffix take them.
    explicit OddFiles(const QString& suffix) {
        auto path = [&](const char* stem) { return dir_.filePath(QLatin1String(stem) + suffix); };
        auto local = [](const QString& name) { return QFile::encodeName(name); };
        ok_ = ::mkfifo(local(path("pipe")).constData(), 0600) == 0 &&
              ::mkdir(local(path("ordner")).constData(), 0700) == 0 &&
              ::symlink("/dev/zero", local(path("null")).constData()) == 0 &&
              ::symlink(local(path("kreis")).constData(), local(path("kreis")).constData()) == 0;
        {
            QFile locked(path("gesperrt"));
            ok_ = ok_ && locked.open(QIODevice::WriteOnly) && locked.write("x") == 1;
        }
        ok_ = ok_ && ::chmod(local(path("gesperrt")).constData(), 0) == 0;
        fifo_ = path("pipe");
        files_ = {
            {"a FIFO", path("pipe"), "it is not a regular file", 20012, "sie ist keine gewöhnliche Datei"},
            {"a folder", path("ordner"), "it is a folder", 20011, "sie ist ein Ordner"},
            {"a link to /dev/zero", path("null"), "it is not a regular file", 20012,
             "sie ist keine gewöhnliche Datei"},
            {"a link in a loop", path("kreis"), "it links in a loop", 20013,
             "ihre Verknüpfungen führen im Kreis"},
            {"a missing file", path("fehlt"), "it does not exist", 20010, "sie existiert nicht"},
        };
        // Root reads whatever the permissions say.
        if (::geteuid() != 0)
            files_.push_back({"an unreadable file", path("gesperrt"), "permission denied", 20014,
                              "sie darf nicht gelesen werden (keine Berechtigung)"});
        guard_ = std::thread([this] {
            while (!stop_.load()) {
                // Opens only while a reader waits in its open; the reader then reads an empty file.
                const int fd = ::open(QFile::encodeName(fifo_).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~OddFiles() {
        stop_.store(true);
        guard_.join();
    }
    OddFiles(const OddFiles&) = delete;
    OddFiles& operator=(const OddFiles&) = delete;

    bool Made() const { return ok_; }
    const std::vector<OddFile>& Files() const { return files_; }
    QString Folder() const { return dir_.path(); }

  private:
    QTemporaryDir dir_;
    bool ok_ = false;
    QString fifo_;
    std::vector<OddFile> files_;
    std::atomic<bool> stop_{false};
    std::thread guard_;
};
