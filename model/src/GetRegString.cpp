#include "model/GetRegString.h"

#include <QSettings>

namespace {
// A missing key reads as this marker; a value stored as exactly this text counts as missing too.
const QString kMissing = QStringLiteral("§$%");
} // namespace

QString GetRegString(const QString& application, const QString& section, const QString& key,
                     const QString& defaultValue) {
    QSettings store(QSettings::IniFormat, QSettings::UserScope, application, application);
    store.beginGroup(section);
    QVariant stored = store.value(key, kMissing);
    // An unquoted value with commas, typed into the file by hand, reads back as a list.
    QString value =
        stored.typeId() == QMetaType::QStringList ? stored.toStringList().join(u", ") : stored.toString();
    if (value != kMissing) return value;
    store.setValue(key, defaultValue);
    store.endGroup();
    store.sync();
    return defaultValue;
}
