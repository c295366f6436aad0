#pragma once

#include <QIODevice>
#include <QString>
#include <cstdint>

/// The system's reason for a failed write: the text of `error` (errno of the failing call), or the
/// device's own text when the system gave none.
QString WriteFailureReason(int error, const QString& deviceText);

/// Writes the fields of the binary files field by field, little-endian, without padding. A failed
/// write fails with a `ModelError` that names the system's reason ("No space left on device").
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
