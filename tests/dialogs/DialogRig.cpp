#include "DialogRig.h"

#include "app/ProgramTexts.h"

#include "fixture/FixtureBuilder.h"
#include "model/ApplicationInfo.h"
#include "model/LoadedNotesLibrary.h"
#include "model/NotesAccess.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> dataRoot;
QString dataDir;
QString builtFrom;
} // namespace

void UseLanguage(int offset) {
    if (!TheApplicationInfo) TheApplicationInfo = std::make_unique<ApplicationInfo>(&RawResString);
    TheApplicationInfo->nLanguage = static_cast<int16_t>(offset);
}

QString LanguageTag(int offset) {
    return offset == 0 ? QStringLiteral("de") : QStringLiteral("en");
}

void SavePicture(QWidget& widget, const QString& name) {
    QDir().mkpath(QStringLiteral(PICTURE_DIR));
    widget.grab().save(QStringLiteral(PICTURE_DIR "/") + name + QStringLiteral(".png"));
}

bool StartRuntime(const QString& description, QString& error) {
    StopRuntime();
    if (builtFrom != description) {
        dataRoot = std::make_unique<QTemporaryDir>();
        dataDir = dataRoot->filePath(QStringLiteral("data"));
        std::string why;
        const QString file = QStringLiteral(DIALOGS_TEST_DATA "/") + description;
        if (!kelvo::fixture::buildFixtureFromFile(file.toStdString(), dataDir.toStdString(), why)) {
            error = QString::fromStdString(why);
            builtFrom.clear();
            return false;
        }
        builtFrom = description;
    }
    qputenv("NOTESRT_DATA", QFile::encodeName(dataDir));
    TheNotesAccess =
        std::make_unique<NotesAccess>(std::make_unique<LoadedNotesLibrary>(QStringLiteral(BRELLIN32_PATH)));
    return true;
}

QString DataDirectory() {
    return dataDir;
}

void StopRuntime() {
    TheNotesAccess.reset();
}

void Click(QWidget& dialog, const char* name) {
    QTest::mouseClick(&Child<QPushButton>(dialog, name), Qt::LeftButton);
}

void ClickRow(QListWidget& list, int row) {
    list.scrollToItem(list.item(row));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
}

void DoubleClickRow(QListWidget& list, int row) {
    ClickRow(list, row);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
}
