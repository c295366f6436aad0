// The settings editor: the boxes of handed-in settings, the round trip of a settings file, the
// record the boxes make, and the failures it reports.
#include "DialogRig.h"
#include "Doubles.h"
#include "OddFiles.h"

#include "dialogs/SettingsEditor.h"

#include "model/DBSetting.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The tests fill the editor's boxes, press its buttons and compare the boxes, the record and the
// files that result. Scripted doubles stand in for the message box and the file dialogs: a path
// added to Answers is what the file dialog returns, no answer means cancelled, and Requests keeps
// what was asked for. SetTheSettings fills the boxes from a shared record. Save writes the record
// made from the boxes, while a successful Open puts a new record in place of the one handed in.
// The handed-in object therefore never changes, which the tests check by its members and by its
// pointer.
struct EditorRig {
    explicit EditorRig(int language = 0) {
        UseLanguage(language);
        dialog.Load();
        dialog.show();
    }
    QLineEdit& Box(const char* name) { return Child<QLineEdit>(dialog, name); }
    // Both doubles come before the dialog that is built with them, so they are ready when it is
    // made and are destroyed after it.
    ScriptedPrompt prompt;
    ScriptedFileDialogs files;
    SettingsEditor dialog{nullptr, prompt, files};
};

// Each text differs from the others, so two boxes or members mixed up cannot compare equal. The
// result is shared so that a test can also check whether the editor still holds this very object.
std::shared_ptr<DBSetting> Sample() {
    auto s = std::make_shared<DBSetting>();
    s->Database = "workflow/faelle.nsf";
    s->View = "Status\\Offen";
    s->Key = "A";
    s->AgentField = "Bearbeiter";
    s->AgentFilter = -1;
    s->TypeField = "Typ";
    s->TaskField = "Aufgabe";
    s->CreatedField = "Erstellt";
    s->ModifiedField = "Geaendert";
    s->JobField = "Auftrag";
    s->NumberField = "Nummer";
    s->PredecessorsField = "Vorgaenger";
    s->FieldMissing = 0;
    return s;
}

// Every member, for comparing records.
QStringList Members(const DBSetting& s) {
    // The order matters: it matches kBoxes, with FieldMissing last because it has no box. The
    // round trip test also reaches the view by index 1 and the agent filter by index 4.
    return {s.Database,
            s.View,
            s.Key,
            s.AgentField,
            QString::number(s.AgentFilter),
            s.TypeField,
            s.TaskField,
            s.CreatedField,
            s.ModifiedField,
            s.JobField,
            s.NumberField,
            s.PredecessorsField,
            QString::number(s.FieldMissing)};
}

// Must stay in the order of Members, since box texts and members are compared as whole lists.
const char* const kBoxes[] = {"txtDatabase",      "txtView",      "txtKey",         "txtAgentField",
                              "txtAgentFilter",   "txtTypeField", "txtTaskField",   "txtCreatedField",
                              "txtModifiedField", "txtJobField",  "txtNumberField", "txtPredecessorsField"};
} // namespace

TEST(SettingsEditor, CaptionsInBothLanguagesAndTheBoxesOfTheSettingsHandedIn) {
    const QStringList german{
        "Datenbank:",         "View:",         "Primärer Textschlüssel:", "Bearbeiter Feldname:",
        "Bearbeiter Filter:", "Typ Feldname:", "Aufgabe Feldname:",       "Erzeugt:",
        "Geändert:",          "Job Feldname:", "Nummer Feldname:",        "Vorgänger Feldname:"};
    const QStringList english{
        "Database:",     "View:",           "Primary Textkey:",  "Agent Fieldname:",
        "Agent Filter:", "Type Fieldname:", "Task Fieldname:",   "Created:",
        "Updated:",      "Job Fieldname:",  "Number Fieldname:", "Predecessor Fieldname:"};
    for (int language : kLanguages) {
        EditorRig rig(language);
        EXPECT_EQ(rig.dialog.windowTitle(), language == 0 ? "Vorlage" : "Template");
        QStringList labels;
        // findChildren returns the labels in the order of the widget tree. The expected lists
        // depend on that order and on the dialog having just these twelve labels.
        for (QLabel* label : rig.dialog.findChildren<QLabel*>())
            labels << label->text();
        EXPECT_EQ(labels, language == 0 ? german : english);
        EXPECT_EQ(Child<QPushButton>(rig.dialog, "cmdOpen").text(), language == 0 ? "Öffnen..." : "Open...");
        EXPECT_EQ(Child<QPushButton>(rig.dialog, "cmdSave").text(),
                  language == 0 ? "Speichern unter..." : "Save As...");
        EXPECT_EQ(Child<QPushButton>(rig.dialog, "cmdClose").text(), language == 0 ? "Schließen" : "Close");
        // The file dialog names its files and what it is for, as the main window's does.
        Click(rig.dialog, "cmdOpen");
        // An assertion, because the lines below index Requests[0]. No answer was scripted, so this
        // Open counts as cancelled and the boxes must still be empty afterwards.
        ASSERT_EQ(rig.files.Requests.size(), 1);
        EXPECT_EQ(rig.files.Requests[0].filter, language == 0 ? "Einstellungsdateien|*.SET|Alle Dateien|*.*"
                                                              : "Settings files|*.SET|All files|*.*");
        EXPECT_EQ(rig.files.Requests[0].title,
                  language == 0 ? "Einstellungsdatei öffnen" : "Open Settings File");
        for (const char* name : kBoxes)
            EXPECT_EQ(rig.Box(name).text(), "") << "no analysis open: " << name;
        const auto settings = Sample();
        rig.dialog.SetTheSettings(settings);
        QStringList shown;
        for (const char* name : kBoxes)
            shown << rig.Box(name).text();
        QStringList members = Members(*settings);
        members.removeLast(); // FieldMissing has no box
        EXPECT_EQ(shown, members);
        SavePicture(rig.dialog, QStringLiteral("settings-") + LanguageTag(language));
    }
}

TEST(SettingsEditor, SaveAndOpenMakeARoundTripAndNeverTouchTheSettingsHandedIn) {
    QTemporaryDir dir;
    QSettings store(QSettings::IniFormat, QSettings::UserScope, "KelvoAnalyzer", "KelvoAnalyzer");
    // The folder the Save dialog has to start in, as the check of Requests[0].folder below
    // expects.
    store.setValue("ApplicationInfo/SavePathName", dir.path());
    store.sync();
    const auto handed = Sample();
    const QStringList before = Members(*handed);
    const QString file = dir.filePath("runde.SET");
    {
        EditorRig rig;
        rig.dialog.SetTheSettings(handed);
        // The blanks around the text are there to be trimmed: the file must hold "Archiv\Alt"
        // while the box keeps what was typed.
        rig.Box("txtView").setText("  Archiv\\Alt  ");
        rig.Box("txtAgentFilter").setText(" 12");
        rig.files.Answers << file;
        Click(rig.dialog, "cmdSave");
        ASSERT_EQ(rig.files.Requests.size(), 1);
        EXPECT_TRUE(rig.files.Requests[0].save);
        EXPECT_EQ(rig.files.Requests[0].folder, dir.path());
        EXPECT_EQ(rig.files.Requests[0].filter, "Einstellungsdateien|*.SET|Alle Dateien|*.*");
        EXPECT_EQ(rig.files.Requests[0].title, "Einstellungen speichern");
        EXPECT_EQ(rig.files.Requests[0].defaultExt, "SET");
        EXPECT_TRUE(rig.prompt.Texts.isEmpty());
        EXPECT_EQ(rig.Box("txtView").text(), "  Archiv\\Alt  ") << "Save leaves the boxes as they are";
        EXPECT_EQ(Members(*handed), before);
        // Compares pointers: saving neither replaces the record handed in nor writes the edited
        // texts into it.
        EXPECT_EQ(rig.dialog.TheSettings(), handed);
    }
    // Reads the file back through DBSetting itself, so what Save wrote is checked without relying
    // on the editor's Open.
    DBSetting read;
    ASSERT_TRUE(read.LoadSettings(file));
    // Only the two edited members differ from the sample: index 1 is the view without its blanks,
    // index 4 the filter, which goes from -1 to 12.
    QStringList expected = before;
    expected[1] = "Archiv\\Alt";
    expected[4] = "12";
    EXPECT_EQ(Members(read), expected);

    // A second editor starts from the same unchanged record, so the new values in its boxes can
    // only have come from the file.
    EditorRig rig;
    rig.dialog.SetTheSettings(handed);
    rig.files.Answers << file;
    Click(rig.dialog, "cmdOpen");
    EXPECT_FALSE(rig.files.Requests[0].save);
    EXPECT_EQ(rig.Box("txtView").text(), "Archiv\\Alt");
    EXPECT_EQ(rig.Box("txtAgentFilter").text(), "12");
    // Compares pointers: Open has to bring a record of its own. Loading into the shared one would
    // change it for whoever handed it in.
    EXPECT_NE(rig.dialog.TheSettings(), handed);
    EXPECT_EQ(Members(*handed), before);
    EXPECT_TRUE(rig.dialog.isVisible());
    Click(rig.dialog, "cmdClose");
    EXPECT_FALSE(rig.dialog.isVisible());
    // Later tests would otherwise find a save folder that is deleted together with dir.
    store.remove("ApplicationInfo/SavePathName");
}

TEST(SettingsEditor, TheRecordTheBoxesMake) {
    struct Case {
        const char* filter;
        // No value means that Record() refuses the text and makes no record at all.
        std::optional<int16_t> stored;
    };
    // Text that is no number, or no text, gives 0, and blanks inside a number are skipped, so "3
    // 0" is 30. Halves round to the even neighbour: 1.5 and 2.5 both become 2. Only -1 to 255 is
    // accepted. 256 and -2 lie just outside, while 32768 and 1e9 would not even fit the 16-bit
    // member and must be refused rather than wrapped.
    const Case filters[] = {{"abc", 0},
                            {"  12", 12},
                            {"1.5", 2},
                            {"2.5", 2},
                            {"-1", -1},
                            {"255", 255},
                            {"", 0},
                            {"3 0", 30},
                            {"256", std::nullopt},
                            {"-2", std::nullopt},
                            {"32767", std::nullopt},
                            {"-32768", std::nullopt},
                            {"32768", std::nullopt},
                            {"99999", std::nullopt},
                            {"-40000", std::nullopt},
                            {"1e9", std::nullopt}};
    for (const Case& c : filters) {
        EditorRig rig;
        rig.Box("txtAgentFilter").setText(c.filter);
        const std::optional<DBSetting> record = rig.dialog.Record();
        // Stops the test when only one side has a value, so that reading *c.stored below is valid
        // whenever there is a record.
        ASSERT_EQ(record.has_value(), c.stored.has_value()) << c.filter;
        if (record) {
            EXPECT_EQ(record->AgentFilter, *c.stored) << c.filter;
        }
    }
    struct Fields {
        const char *agent, *task;
        int16_t missing;
    };
    // FieldMissing is -1 only when the agent and the task field are both empty, and blanks alone
    // count as empty. One of the two is enough for 0.
    const Fields fields[] = {{"", "", -1}, {"  ", " ", -1}, {"A", "", 0}, {"", "T", 0}, {"A", "T", 0}};
    for (const Fields& f : fields) {
        EditorRig rig;
        rig.Box("txtAgentField").setText(f.agent);
        rig.Box("txtTaskField").setText(f.task);
        // Filled in every case, also where -1 is expected: a number field does not make up for
        // missing agent and task fields.
        rig.Box("txtNumberField").setText(" Nummer ");
        const std::optional<DBSetting> record = rig.dialog.Record();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->FieldMissing, f.missing) << f.agent << "|" << f.task;
        EXPECT_EQ(record->NumberField, "Nummer");
    }
}

TEST(SettingsEditor, FailuresAreReportedAndChangeNothing) {
    QTemporaryDir dir;
    const QFile damaged(QStringLiteral(MODEL_TEST_DATA "/settings-truncated.set"));
    // Without this, a file that is not there would be reported as missing and the damaged case
    // would fail for the wrong reason.
    ASSERT_TRUE(damaged.exists());
    const OddFiles odd(QStringLiteral(".SET"));
    // The cases below take entries 0, 1 and 3 of Files(), which needs the odd files to have been
    // made.
    ASSERT_TRUE(odd.Made());
    struct Case {
        const char* name;
        // The cases capture dir, damaged and odd by reference; all three are declared before the
        // table and outlive it.
        std::function<void(EditorRig&)> act;
        const char* message; ///< German, "" for none
        QString culprit;     ///< what the message names
        // How many file dialogs the action may open. It is 0 for a bad filter, because the record
        // is checked before the user is asked for a file name.
        int fileDialogs;
        const char* why = ""; ///< what the box's detail holds, the reason beneath the message
    };
    const Case cases[] = {
        {"a damaged file",
         [&](EditorRig& r) {
             r.files.Answers << damaged.fileName();
             Click(r.dialog, "cmdOpen");
         },
         "Die Datei |1 enthält keine lesbaren Einstellungen.", damaged.fileName(), 1,
         "ist keine Einstellungsdatei oder ist beschädigt"},
        {"a missing file",
         [&](EditorRig& r) {
             r.files.Answers << dir.filePath("fehlt.SET");
             Click(r.dialog, "cmdOpen");
         },
         "Die Datei |1 ist nicht zu finden.", dir.filePath("fehlt.SET"), 1},
        // Refused at once, never waited on.
        {"a FIFO",
         [&](EditorRig& r) {
             // Opening a FIFO for reading normally waits for a writer, so an Open that did not
             // look at the kind of file first would hang the test here.
             r.files.Answers << odd.Files()[0].path;
             Click(r.dialog, "cmdOpen");
         },
         "|1 ist keine gewöhnliche Datei, sondern etwa eine Pipe oder ein Gerät.", odd.Files()[0].path, 1},
        {"a folder",
         [&](EditorRig& r) {
             r.files.Answers << odd.Files()[1].path;
             Click(r.dialog, "cmdOpen");
         },
         "|1 ist ein Ordner, keine Datei.", odd.Files()[1].path, 1},
        {"a link in a loop",
         [&](EditorRig& r) {
             r.files.Answers << odd.Files()[3].path;
             Click(r.dialog, "cmdOpen");
         },
         "|1 ist eine Verknüpfung, die im Kreis verweist.", odd.Files()[3].path, 1},
        {"a folder that does not exist",
         [&](EditorRig& r) {
             // The file dialog does return a path, and only the writing fails, so the system's
             // reason is expected in the detail beneath the message.
             r.files.Answers << dir.filePath("fehlt/neu.SET");
             Click(r.dialog, "cmdSave");
         },
         "Die Einstellungen konnten nicht in |1 gespeichert werden.", dir.filePath("fehlt/neu.SET"), 1,
         "No such file or directory"},
        {"a filter out of range",
         [](EditorRig& r) {
             // 40000 does not fit 16 bits, while 300 in the next case does but is above 255. Both
             // must give the same message, with the number as it was typed.
             r.Box("txtAgentFilter").setText("40000");
             Click(r.dialog, "cmdSave");
         },
         "Der Bearbeiter Filter '|1' liegt nicht zwischen 0 und 255 (-1: beim Import fragen).", "40000", 0},
        {"a filter the dialog does not offer",
         [](EditorRig& r) {
             r.Box("txtAgentFilter").setText("300");
             Click(r.dialog, "cmdSave");
         },
         "Der Bearbeiter Filter '|1' liegt nicht zwischen 0 und 255 (-1: beim Import fragen).", "300", 0},
        {"Open cancelled", [](EditorRig& r) { Click(r.dialog, "cmdOpen"); }, "", "", 1},
        {"Save cancelled", [](EditorRig& r) { Click(r.dialog, "cmdSave"); }, "", "", 1},
    };
    for (const Case& c : cases) {
        EditorRig rig;
        // Kept outside the editor, so that the checks after the action can compare pointer and
        // content with it.
        const auto handed = Sample();
        rig.dialog.SetTheSettings(handed);
        c.act(rig);
        if (*c.message) {
            // Exactly one message for each failure; the assertion also guards the index 0 used on
            // Texts, Flags and Details below.
            ASSERT_EQ(rig.prompt.Texts.size(), 1) << c.name;
            EXPECT_EQ(rig.prompt.Texts[0], QString::fromUtf8(c.message).replace("|1", c.culprit)) << c.name;
            EXPECT_EQ(rig.prompt.Flags[0], BoxExclamation);
            EXPECT_TRUE(rig.prompt.Details[0].contains(QString::fromUtf8(c.why)))
                << c.name << ": " << rig.prompt.Details[0].toStdString();
        } else {
            EXPECT_TRUE(rig.prompt.Texts.isEmpty()) << c.name;
        }
        EXPECT_EQ(rig.files.Requests.size(), c.fileDialogs) << c.name;
        // Compares pointers: a failed or cancelled Open must not have put in another record, even
        // a half-read one.
        EXPECT_EQ(rig.dialog.TheSettings(), handed) << c.name;
        EXPECT_EQ(rig.Box("txtDatabase").text(), handed->Database) << c.name;
        EXPECT_TRUE(rig.dialog.isVisible()) << c.name;
    }
    // The failed save must not have made the missing folder and the file in it.
    EXPECT_FALSE(QFile::exists(dir.filePath("fehlt/neu.SET")));
}
