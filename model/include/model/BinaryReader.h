#pragma once

#include "model/ReasonTexts.h"

#include <QIODevice>
#include <QString>
#include <QtEndian>
#include <cstdint>
#include <cstring>

/// Reads the fields that `BinaryWriter` writes, from a device or from bytes in memory. Reading past
/// the end of the data, or a count below 0, fails with a `ModelError` that names the field being
/// read.
class BinaryReader {
  public:
    explicit BinaryReader(QIODevice* device) : device_(device) {}
    /// Reads `size` bytes at `data`, which stay while the reader reads.
    BinaryReader(const char* data, qsizetype size) : at_(data), end_(data + size), begin_(data) {}

    int16_t ReadInt16(FieldName field) {
        if (end_ - at_ >= 2) {
            const auto value = qFromLittleEndian<int16_t>(at_);
            at_ += 2;
            return value;
        }
        return readInt16(field);
    }
    int32_t ReadInt32(FieldName field) {
        if (end_ - at_ >= 4) {
            const auto value = qFromLittleEndian<int32_t>(at_);
            at_ += 4;
            return value;
        }
        return readInt32(field);
    }
    double ReadDouble(FieldName field) {
        if (end_ - at_ >= 8) {
            const auto bits = qFromLittleEndian<quint64>(at_);
            at_ += 8;
            double value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        return readDouble(field);
    }
    /// A count of 0 or more; a negative count fails.
    int16_t ReadCount(FieldName field) {
        const int16_t count = ReadInt16(field);
        if (count < 0) negativeCount(count, field);
        return count;
    }
    /// A counted string: UTF-8 when valid, else Windows-1252.
    QString ReadCountedString(FieldName field);
    /// The bytes of a counted string, undecoded; in memory they stay while the reader reads, from a
    /// device until the next read.
    QByteArrayView ReadCountedBytes(FieldName field);
    QByteArray ReadBytes(qint64 size, FieldName field);
    /// In memory, the next `size` bytes, consumed, when that many remain: records of known length
    /// are then decoded without a check per field. nullptr from a device or when fewer remain, and
    /// nothing is consumed; the fields are then read one by one, naming the one that runs out.
    const char* Take(qsizetype size) {
        if (device_ || size < 0 || end_ - at_ < size) return nullptr;
        const char* data = at_;
        at_ += size;
        return data;
    }
    /// In memory, the bytes not read yet; nullptr from a device.
    const char* Position() const { return device_ ? nullptr : at_; }
    qsizetype Remaining() const { return device_ ? 0 : end_ - at_; }
    /// Bytes read from memory so far.
    qsizetype Consumed() const { return at_ - begin_; }

  private:
    int16_t readInt16(FieldName field);
    int32_t readInt32(FieldName field);
    double readDouble(FieldName field);
    // Reads `size` bytes into `out`, or fails naming the field and how many there were.
    void readRaw(char* out, qsizetype size, FieldName field);
    [[noreturn]] static void negativeCount(int16_t count, FieldName field);

    QIODevice* device_ = nullptr;
    const char* at_ = nullptr;
    const char* end_ = nullptr;
    const char* begin_ = nullptr;
    QByteArray bytes_; // a device's last counted string
};
