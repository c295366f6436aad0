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

int16_t BinaryReader::ReadInt16(const char* field) {
    return qFromLittleEndian<int16_t>(ReadBytes(2, field).constData());
}

int32_t BinaryReader::ReadInt32(const char* field) {
    return qFromLittleEndian<int32_t>(ReadBytes(4, field).constData());
}

double BinaryReader::ReadDouble(const char* field) {
    quint64 bits = qFromLittleEndian<quint64>(ReadBytes(8, field).constData());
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
