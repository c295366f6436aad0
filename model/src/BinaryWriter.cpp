#include "model/BinaryWriter.h"

#include "model/ModelError.h"

#include <QtEndian>
#include <cstring>

void BinaryWriter::WriteBytes(const QByteArray& bytes) {
    if (device_->write(bytes) != bytes.size())
        throw ModelError(QStringLiteral("Cannot write: %1").arg(device_->errorString()));
}

namespace {
// Numbers are written from the stack: a file holds hundreds of thousands of them.
template <typename T> void WriteNumber(QIODevice* device, T value) {
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    if (device->write(bytes, sizeof(T)) != static_cast<qint64>(sizeof(T)))
        throw ModelError(QStringLiteral("Cannot write: %1").arg(device->errorString()));
}
} // namespace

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
    if (bytes.size() > 32767)
        throw ModelError(QStringLiteral("Text of %1 bytes is longer than 32767 bytes").arg(bytes.size()));
    WriteInt16(static_cast<int16_t>(bytes.size()));
    WriteBytes(bytes);
}
