/*
 * Reads little-endian numbers, raw bytes and counted texts from a device or, when device_ is null,
 * from the memory between at_ and end_. Every fixed-size number goes through readRaw, which
 * demands the full size. A short read throws an error naming the field and the byte counts, and by
 * then the position has already moved past the bytes that were there.
 */
#include "model/BinaryReader.h"

#include "model/ModelError.h"
#include "model/ProgramTexts.h"
#include "model/StringHelpers.h"

#include <algorithm>
#include <cstring>

namespace {
// A device reports a failed read as -1, which is shown as 0 bytes.
[[noreturn]] void DataEnd(FieldName field, qint64 got, qint64 size) {
    throw ModelError(ResString(ReasonText::DataEnd).arg(field.Text()).arg(got < 0 ? 0 : got).arg(size));
}
} // namespace

void BinaryReader::readRaw(char* out, qsizetype size, FieldName field) {
    if (!device_) {
        // Like a device, a short read takes what there is.
        const qsizetype got = std::min<qsizetype>(size, end_ - at_);
        at_ += got;
        if (got != size) DataEnd(field, got, size);
        // at_ has already advanced, so the data starts got bytes before it.
        std::memcpy(out, at_ - got, static_cast<size_t>(got));
        return;
    }
    const qint64 got = device_->read(out, size);
    if (got != size) DataEnd(field, got, size);
}

QByteArray BinaryReader::ReadBytes(qint64 size, FieldName field) {
    if (!device_) {
        // Without this check a size of -4 would make got -4 as well, pass the comparison below and
        // move at_ backwards.
        if (size < 0) DataEnd(field, 0, size);
        const QByteArrayView view = [&] {
            const qsizetype got = std::min<qsizetype>(size, end_ - at_);
            at_ += got;
            if (got != size) DataEnd(field, got, size);
            return QByteArrayView(at_ - got, got);
        }();
        // The copy makes the result independent of the memory being read.
        return view.toByteArray();
    }
    QByteArray bytes = device_->read(size);
    if (bytes.size() != size) DataEnd(field, bytes.size(), size);
    return bytes;
}

int16_t BinaryReader::readInt16(FieldName field) {
    char bytes[2];
    readRaw(bytes, 2, field);
    return qFromLittleEndian<int16_t>(bytes);
}

int32_t BinaryReader::readInt32(FieldName field) {
    char bytes[4];
    readRaw(bytes, 4, field);
    return qFromLittleEndian<int32_t>(bytes);
}

double BinaryReader::readDouble(FieldName field) {
    char bytes[8];
    readRaw(bytes, 8, field);
    // The byte order is settled on an integer first; memcpy then carries the bits into the double
    // without breaking the aliasing rules.
    const quint64 bits = qFromLittleEndian<quint64>(bytes);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void BinaryReader::negativeCount(int16_t count, FieldName field) {
    throw ModelError(ResString(ReasonText::NegativeCount).arg(count).arg(field.Text()));
}

// The view owns nothing. From a device it points into bytes_ and holds only until the next call;
// from memory it points into the source itself, without a copy.
QByteArrayView BinaryReader::ReadCountedBytes(FieldName field) {
    const int16_t count = ReadCount(field);
    if (device_) {
        bytes_ = ReadBytes(count, field);
        return bytes_;
    }
    const qsizetype got = std::min<qsizetype>(count, end_ - at_);
    at_ += got;
    if (got != count) DataEnd(field, got, count);
    return QByteArrayView(at_ - got, got);
}

QString BinaryReader::ReadCountedString(FieldName field) {
    return DecodeFileText(ReadCountedBytes(field));
}
