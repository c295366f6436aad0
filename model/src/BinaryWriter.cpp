#include "model/BinaryWriter.h"

#include "model/ModelError.h"

#include <QtEndian>
#include <cstring>

void BinaryWriter::WriteBytes(const QByteArray& bytes) {
    if (device_->write(bytes) != bytes.size())
        throw ModelError(QStringLiteral("Cannot write: %1").arg(device_->errorString()));
}

void BinaryWriter::WriteInt16(int16_t value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    WriteBytes(QByteArray(bytes, 2));
}

void BinaryWriter::WriteInt32(int32_t value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    WriteBytes(QByteArray(bytes, 4));
}

void BinaryWriter::WriteDouble(double value) {
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    WriteBytes(QByteArray(bytes, 8));
}

void BinaryWriter::WriteCountedString(const QString& text) {
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > 32767)
        throw ModelError(QStringLiteral("Text of %1 bytes is longer than 32767 bytes").arg(bytes.size()));
    WriteInt16(static_cast<int16_t>(bytes.size()));
    WriteBytes(bytes);
}
