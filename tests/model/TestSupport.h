#pragma once

#include "model/ApplicationInfo.h"
#include "model/MyDebug.h"

#include <QBuffer>
#include <QByteArray>
#include <QMap>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

/// Routes `TheDebug` into memory for the life of the object.
class TraceCapture {
  public:
    TraceCapture() {
        buffer_.open(QIODevice::WriteOnly);
        TheDebug = std::make_unique<MyDebug>(&buffer_);
    }
    ~TraceCapture() { TheDebug.reset(); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    /// Ends the log (writing its summary) and returns every line written.
    QStringList Finish() {
        TheDebug.reset();
        QString text = QString::fromUtf8(buffer_.data());
        if (text.endsWith(QStringLiteral("\r\n"))) text.chop(2);
        return text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
    }
    QByteArray Bytes() const { return buffer_.data(); }

  private:
    QBuffer buffer_;
};

/// Points the per-user settings at a fresh temporary folder for the life of the object.
class SettingsSandbox {
  public:
    SettingsSandbox() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path()); }
    QSettings Store() const {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("KelvoAnalyzer"),
                         QStringLiteral("KelvoAnalyzer"));
    }
    QString FileName() const { return Store().fileName(); }

  private:
    QTemporaryDir dir_;
};

/// A string table with the given entries.
inline StringLookup Strings(QMap<int, QString> entries) {
    return [entries](int id) { return entries.value(id); };
}

/// The icon counts of the shipped string table.
inline StringLookup ShippedStrings() {
    return Strings({{3000, "24"}, {3100, "24"}, {3400, "30"}});
}

/// `TheApplicationInfo` with the shipped icon counts (24, 24, 30), on sandboxed settings.
class AppInfoScope {
  public:
    explicit AppInfoScope(QMap<int, QString> strings = {{3000, "24"}, {3100, "24"}, {3400, "30"}}) {
        TheApplicationInfo = std::make_unique<ApplicationInfo>(Strings(strings));
    }
    ~AppInfoScope() { TheApplicationInfo.reset(); }
    AppInfoScope(const AppInfoScope&) = delete;
    AppInfoScope& operator=(const AppInfoScope&) = delete;

  private:
    SettingsSandbox sandbox_;
};

/// Bytes from hex text ("00 ff 1A"); blanks are ignored.
inline QByteArray Hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}
