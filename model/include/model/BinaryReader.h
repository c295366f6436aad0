#pragma once

#include <QIODevice>
#include <QString>
#include <cstdint>

/// Reads the fields that `BinaryWriter` writes. Reading past the end of the data, or a count
/// below 0, fails with a `ModelError` that names the field being read.
class BinaryReader {
  public:
    explicit BinaryReader(QIODevice* device) : device_(device) {}

    int16_t ReadInt16(const char* field);
    int32_t ReadInt32(const char* field);
    double ReadDouble(const char* field);
    /// A count of 0 or more; a negative count fails.
    int16_t ReadCount(const char* field);
    /// A counted string: UTF-8 when valid, else Windows-1252.
    QString ReadCountedString(const char* field);
    QByteArray ReadBytes(qint64 size, const char* field);

  private:
    QIODevice* device_;
};
