#include "model/BinaryWriter.h"

#include "model/ModelError.h"
#include "model/ProgramTexts.h"
#include "model/ReasonTexts.h"

#include <QtEndian>
#include <cerrno>
#include <cstring>

QString WriteFailureReason(int error, const QString& deviceText) {
    // A file device reports a full disk as "Unknown error"; errno still says what it was.
    if (error != 0) return QString::fromLocal8Bit(std::strerror(error));
    return deviceText.isEmpty() ? ResString(ReasonText::UnknownFailure) : deviceText;
}

namespace {
[[noreturn]] void WriteFailed(QIODevice* device) {
    const int error = errno;
    throw ModelError(
        ResString(ReasonText::CannotWrite).arg(WriteFailureReason(error, device->errorString())));
}

// Numbers are written from the stack: a file holds hundreds of thousands of them.
template <typename T> void WriteNumber(QIODevice* device, T value) {
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    // Cleared first, so that a failure without a system call does not show an older errno.
    errno = 0;
    if (device->write(bytes, sizeof(T)) != static_cast<qint64>(sizeof(T))) WriteFailed(device);
}
} // namespace

void BinaryWriter::WriteBytes(const QByteArray& bytes) {
    errno = 0;
    if (device_->write(bytes) != bytes.size()) WriteFailed(device_);
}

void BinaryWriter::WriteInt16(int16_t value) {
    WriteNumber(device_, value);
}

void BinaryWriter::WriteInt32(int32_t value) {
    WriteNumber(device_, value);
}

void BinaryWriter::WriteDouble(double value) {
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteNumber(device_, bits);
}

void BinaryWriter::WriteCountedString(const QString& text) {
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > 32767) throw ModelError(ResString(ReasonText::TextTooLong).arg(bytes.size()));
    WriteInt16(static_cast<int16_t>(bytes.size()));
    WriteBytes(bytes);
}
