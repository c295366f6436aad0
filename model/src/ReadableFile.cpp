/*
 * Opens files for reading, accepts only regular ones, and turns failures into a ModelError with
 * its own text and number. OpenForReading hands the descriptor from OpenRegular to a QFile, while
 * CheckReadable closes it at once.
 */
#include "model/ReadableFile.h"

#include "model/Codes.h"
#include "model/ModelError.h"
#include "model/ProgramTexts.h"
#include "model/ReasonTexts.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
[[noreturn]] void Refuse(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        throw ModelError(ResString(ReasonText::FileMissing), ErrFileMissing);
    case ELOOP:
        throw ModelError(ResString(ReasonText::FileLinkLoop), ErrFileLinkLoop);
    case EACCES:
    case EPERM:
        throw ModelError(ResString(ReasonText::FileNoPermission), ErrFileNoPermission);
    case EISDIR:
        throw ModelError(ResString(ReasonText::FileIsFolder), ErrFileIsFolder);
    default:
        throw ModelError(QString::fromLocal8Bit(std::strerror(error)), ErrFileUnreadable);
    }
}

// An open descriptor of a regular file; the open itself never waits.
int OpenRegular(const QString& fileName) {
    if (fileName.isEmpty()) Refuse(ENOENT);
    // Without O_NONBLOCK, opening a FIFO would wait for a writer. The file type is checked
    // afterwards on the descriptor, so the file checked is the one that is read.
    const int fd =
        ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) Refuse(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        Refuse(error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        if (S_ISDIR(info.st_mode)) Refuse(EISDIR);
        throw ModelError(ResString(ReasonText::FileNotRegular), ErrFileNotRegular);
    }
    return fd;
}
} // namespace

void OpenForReading(QFile& file, const QString& fileName) {
    const int fd = OpenRegular(fileName);
    // Reads of a regular file wait for the disk as they should.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the QFile closes the descriptor; after a failed open it is still ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw ModelError(file.errorString(), ErrFileUnreadable);
    }
}

void CheckReadable(const QString& fileName) {
    ::close(OpenRegular(fileName));
}

// Tests a range, so a new file error counts only if its number lies between these two.
bool IsFileFault(int number) {
    return number >= ErrFileMissing && number <= ErrFileUnreadable;
}
