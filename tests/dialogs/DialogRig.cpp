/*
 * Gives the dialog tests a language, a fixture data directory with the access library running on
 * it, and mouse clicks on buttons and list rows. StartRuntime ends any earlier runtime, lets
 * UseData build or reuse the directory and name it in NOTESRT_DATA, and only then creates the
 * library. The map of built directories, the current one and the runtime pointer are shared by the
 * whole process, so only one runtime exists at a time and StopRuntime has to end it.
 */
#include "DialogRig.h"

#include "model/ProgramTexts.h"

#include "fixture/FixtureBuilder.h"
#include "model/ApplicationInfo.h"
#include "model/LoadedNotesLibrary.h"
#include "model/NotesAccess.h"
#include "model/ProgramObjects.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <utility>

namespace {
QTemporaryDir& DataRoot() {
    static QTemporaryDir root; // the data directories stay until the process ends
    return root;
}
QHash<QString, QString> built; // data directory by description
QString dataDir;
// Not a static object: the runtime must not outlive the globals at the process's end.
ProgramObjects* runtime = nullptr;
} // namespace

void UseLanguage(int offset) {
    if (!TheApplicationInfo) TheApplicationInfo = std::make_unique<ApplicationInfo>(&RawResString);
    TheApplicationInfo->nLanguage = static_cast<int16_t>(offset);
}

QString LanguageTag(int offset) {
    return offset == 0 ? QStringLiteral("de") : QStringLiteral("en");
}

bool UseData(const QString& description, QString& error) {
    // Each description gets a directory of its own: data0, data1 and so on. It is recorded only
    // after a successful build, so a failed one is tried again at the next call.
    if (!built.contains(description)) {
        const QString dir = DataRoot().filePath(QStringLiteral("data%1").arg(built.size()));
        const QString file = QDir::isAbsolutePath(description)
                                 ? description
                                 : QStringLiteral(DIALOGS_TEST_DATA "/") + description;
        std::string why;
        if (!kelvo::fixture::buildFixtureFromFile(file.toStdString(), dir.toStdString(), why)) {
            error = QString::fromStdString(why);
            return false;
        }
        built.insert(description, dir);
    }
    dataDir = built.value(description);
    qputenv("NOTESRT_DATA", QFile::encodeName(dataDir));
    return true;
}

bool StartRuntime(const QString& description, QString& error) {
    // Stopped first, because the data may be switched only while no runtime runs. After a failure
    // below there is none.
    StopRuntime();
    if (!UseData(description, error)) return false;
    runtime = new ProgramObjects;
    runtime->SetNotesAccess(
        std::make_unique<NotesAccess>(std::make_unique<LoadedNotesLibrary>(QStringLiteral(BRELLIN32_PATH))));
    return true;
}

QString DataDirectory() {
    return dataDir;
}

void StopRuntime() {
    // The pointer is cleared before the delete, so a second call deletes null and does nothing.
    delete std::exchange(runtime, nullptr);
}

void Click(QWidget& dialog, const char* name) {
    QTest::mouseClick(&Child<QPushButton>(dialog, name), Qt::LeftButton);
}

void ClickRow(QListWidget& list, int row) {
    // Scrolled into view first, since a click cannot hit a row outside the viewport.
    list.scrollToItem(list.item(row));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
}

void DoubleClickRow(QListWidget& list, int row) {
    ClickRow(list, row);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
}

void OnCasesDatabase::SetUpTestSuite() {
    QString error;
    ASSERT_TRUE(StartRuntime(QStringLiteral("dialogs.json"), error)) << error.toStdString();
    ASSERT_NE(TheNotesAccess->nDBOpen(DataDirectory() + QStringLiteral("/local/workflow/faelle.nsf")), 0);
}

void OnCasesDatabase::TearDownTestSuite() {
    TheNotesAccess->nDBClose();
    StopRuntime();
}
