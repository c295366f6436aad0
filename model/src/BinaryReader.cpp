#include "model/BinaryReader.h"

#include "model/ModelError.h"
#include "model/StringHelpers.h"

#include <QtEndian>
#include <cstring>

QByteArray BinaryReader::ReadBytes(qint64 size, const char* field) {
    QByteArray bytes = device_->read(size);
    if (bytes.size() != size)
        throw ModelError(QStringLiteral("Data end before %1 (%2 of %3 bytes)")
                             .arg(QLatin1String(field))
                             .arg(bytes.size())
                             .arg(size));
    return bytes;
}

namespace {
// Numbers are read into the stack: a file holds hundreds of thousands of them.
template <typename T> T ReadNumber(QIODevice* device, const char* field) {
    char bytes[sizeof(T)];
    qint64 got = device->read(bytes, sizeof(T));
    if (got != static_cast<qint64>(sizeof(T)))
        throw ModelError(QStringLiteral("Data end before %1 (%2 of %3 bytes)")
                             .arg(QLatin1String(field))
                             .arg(got < 0 ? 0 : got)
                             .arg(sizeof(T)));
    return qFromLittleEndian<T>(bytes);
}
} // namespace

int16_t BinaryReader::ReadInt16(const char* field) {
    return ReadNumber<int16_t>(device_, field);
}

int32_t BinaryReader::ReadInt32(const char* field) {
    return ReadNumber<int32_t>(device_, field);
}

double BinaryReader::ReadDouble(const char* field) {
    quint64 bits = ReadNumber<quint64>(device_, field);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

int16_t BinaryReader::ReadCount(const char* field) {
    int16_t count = ReadInt16(field);
    if (count < 0)
        throw ModelError(QStringLiteral("Negative count %1 for %2").arg(count).arg(QLatin1String(field)));
    return count;
}

QString BinaryReader::ReadCountedString(const char* field) {
    int16_t count = ReadCount(field);
    return DecodeFileText(ReadBytes(count, field));
}
