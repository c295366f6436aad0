#pragma once

#include <QIODevice>
#include <QString>
#include <cstdint>

/// Writes the fields of the binary files field by field, little-endian, without padding. A failed
/// write fails with a `ModelError`.
class BinaryWriter {
  public:
    explicit BinaryWriter(QIODevice* device) : device_(device) {}

    void WriteInt16(int16_t value);
    void WriteInt32(int32_t value);
    void WriteDouble(double value);
    /// 16-bit byte count, then the UTF-8 bytes; a text of more than 32767 bytes fails.
    void WriteCountedString(const QString& text);
    void WriteBytes(const QByteArray& bytes);

  private:
    QIODevice* device_;
};
