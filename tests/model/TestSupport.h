#pragma once

#include "TraceCapture.h"
#include "model/ApplicationInfo.h"
#include "model/Codes.h"
#include "model/ProgramObjects.h"

#include <QByteArray>
#include <QMap>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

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
        objects_.SetApplicationInfo(std::make_unique<ApplicationInfo>(Strings(strings)));
    }
    AppInfoScope(const AppInfoScope&) = delete;
    AppInfoScope& operator=(const AppInfoScope&) = delete;

  private:
    SettingsSandbox sandbox_;
    ProgramObjects objects_;
};

/// Bytes from hex text ("00 ff 1A"); blanks are ignored.
inline QByteArray Hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

/// `TheApplicationInfo`'s language for the life of the object: 0 German, `LanguageOffsetEnglish`.
class LanguageScope {
  public:
    explicit LanguageScope(int offset) : before_(TheApplicationInfo->nLanguage) {
        TheApplicationInfo->nLanguage = int16_t(offset);
    }
    ~LanguageScope() {
        if (TheApplicationInfo) TheApplicationInfo->nLanguage = before_;
    }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

  private:
    int16_t before_;
};
