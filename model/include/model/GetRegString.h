#pragma once

#include <QString>

/// Application name under which the program settings live.
inline const QString RegApplication = QStringLiteral("KelvoAnalyzer");
/// Section of the general program settings.
inline const QString RegSectionApplicationInfo = QStringLiteral("ApplicationInfo");

/// The program setting `key` in `section` of `application` (an INI file per user, one group per
/// section). A missing value is created with `defaultValue`, which is returned; a value that is
/// stored, even an empty one, is returned as it stands.
QString GetRegString(const QString& application, const QString& section, const QString& key,
                     const QString& defaultValue);
