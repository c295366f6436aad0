#pragma once

#include "model/MyDebug.h"
#include "model/ProgramObjects.h"

#include <QBuffer>
#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <memory>

/// Routes `TheDebug` into memory for the life of the object.
class TraceCapture {
  public:
    TraceCapture() {
        buffer_.open(QIODevice::WriteOnly);
        objects_.SetDebug(std::make_unique<MyDebug>(&buffer_));
    }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    /// Ends the log (writing its summary) and returns every line written.
    QStringList Finish() {
        objects_.EndDebug();
        QString text = QString::fromUtf8(buffer_.data());
        if (text.endsWith(QStringLiteral("\r\n"))) text.chop(2);
        return text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
    }
    /// Ends the log and returns its lines without the closing summary of the counts.
    QStringList Lines() {
        QStringList lines;
        for (const QString& line : Finish())
            if (!line.isEmpty() && !line.contains(QStringLiteral(", I: "))) lines.append(line);
        return lines;
    }
    /// Ends the log and returns its "LOG: " lines.
    QStringList LogLines() { return Finish().filter(QRegularExpression(QStringLiteral("^LOG: "))); }
    QByteArray Bytes() const { return buffer_.data(); }

  private:
    QBuffer buffer_;
    ProgramObjects objects_;
};
