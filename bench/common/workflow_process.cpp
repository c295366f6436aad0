/*
 * Gets a process ready to run the workflow import: finds or builds the database, puts its folder
 * into NOTESRT_DATA and installs the globals through one owned ProgramObjects. The shorter start
 * overload only fills in the default shape and forwards to the longer one. A repeated start
 * removes the earlier globals before it makes new ones, so a single set exists at a time.
 */
#include "workflow_process.h"

#include "workflow_db.h"

#include "model/ApplicationInfo.h"
#include "model/LoadedNotesLibrary.h"
#include "model/MyDebug.h"
#include "model/NotesAccess.h"
#include "model/ProgramObjects.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <iostream>
#include <utility>

namespace bench {

std::shared_ptr<DBSetting> workflow_settings() {
    auto s = std::make_shared<DBSetting>();
    s->Database = QString::fromLatin1(kWorkflowFile);
    s->View = QString::fromLatin1(kWorkflowView);
    s->AgentFilter = NamePartAll;
    // These texts must stay equal to the entries of kWorkflowItems; they are written out here and
    // not taken from that array.
    s->AgentField = QStringLiteral("Bearbeiter");
    s->TaskField = QStringLiteral("Aufgabe");
    s->NumberField = QStringLiteral("Nummer");
    s->PredecessorsField = QStringLiteral("Vorgaenger");
    s->TypeField = QStringLiteral("Typ");
    s->JobField = QStringLiteral("Auftrag");
    s->CreatedField = QStringLiteral("Erstellt");
    s->ModifiedField = QStringLiteral("Geaendert");
    return s;
}

namespace {
// Not a static object: what it installs must not outlive the globals at the process's end.
ProgramObjects* process = nullptr;
} // namespace

QString start_workflow_process(const QTemporaryDir& dir, const char* program, const QString& library) {
    WorkflowShape shape;
    shape.documents = kWorkflowDocuments;
    return start_workflow_process(dir, program, library, shape);
}

QString start_workflow_process(const QTemporaryDir& dir, const char* program, const QString& library,
                               const WorkflowShape& shape) {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
    const bool small = shape.name() == [] {
        WorkflowShape s;
        s.documents = kWorkflowDocuments;
        return s.name();
    }();
    QString data = qEnvironmentVariableIsSet("KELVO_BENCH_DATA") ? qEnvironmentVariable("KELVO_BENCH_DATA")
                                                                 : dir.filePath(QStringLiteral("data"));
    // Another shape gets a folder named after it: kRealShape ends in "/32767x200x40x6-14". The
    // test below looks only for the file, so two shapes in one folder would be taken for each
    // other.
    if (!small) data += u'/' + QString::fromStdString(shape.name());
    if (!QFileInfo::exists(data + u'/' + QLatin1String(kWorkflowFile))) {
        QDir().mkpath(data);
        std::string error;
        // Failing here leaves NOTESRT_DATA and the globals of an earlier start as they were.
        if (build_workflow_data_dir(data.toStdString(), shape, &error) != NRT_OK) {
            std::cerr << program << ": the workflow database cannot be built: " << error << "\n";
            return QString();
        }
    }
    qputenv("NOTESRT_DATA", QFile::encodeName(data));

    // As in the program: the trace log (every step object writes its lines), settings, the library.
    end_workflow_process();
    process = new ProgramObjects;
    if (!qEnvironmentVariableIsSet("KELVO_BENCH_NO_TRACE"))
        process->SetDebug(std::make_unique<MyDebug>(dir.filePath(QStringLiteral("Debug.log"))));
    process->SetApplicationInfo(std::make_unique<ApplicationInfo>(
        [](int id) { return id == 3400 ? QStringLiteral("30") : QStringLiteral("24"); }));
    process->SetNotesAccess(std::make_unique<NotesAccess>(std::make_unique<LoadedNotesLibrary>(library)));
    return data;
}

void end_workflow_process() {
    // The pointer is null before the delete begins, so a second call deletes null, which does
    // nothing.
    delete std::exchange(process, nullptr);
}

} // namespace bench
