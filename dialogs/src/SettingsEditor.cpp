/*
 * Edits one settings record in a form of labelled boxes and moves it to and from settings files.
 * The row table drives the constructor, SetTheSettings and Record, so building, filling and
 * reading follow the same list. Opening a file reads it into a new record and shows that record
 * only when the read succeeds. Saving collects the boxes into another record and writes that,
 * leaving the record held in settings_ as it was.
 */
#include "dialogs/SettingsEditor.h"

#include "windows/CommandBoundary.h"
#include "windows/Dialogs.h"
#include "windows/FileFaultText.h"
#include "windows/Prompt.h"

#include "model/ApplicationInfo.h"
#include "model/Codes.h"
#include "model/DBSetting.h"
#include "model/GetRegString.h"
#include "model/ModelError.h"
#include "model/StringHelpers.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The file dialogs' texts, as the main window's own settings commands have them.
constexpr int kTextFilter = 7645;
constexpr int kTextOpenTitle = 7648;
constexpr int kTextSaveTitle = 7649;

// Label and box of each setting, in the order of the form.
struct Row {
    // These strings become the widgets' object names, and the box name is also the key in boxes_,
    // so each must be unique within the table.
    const char* label;
    const char* box;
    QString DBSetting::*text; ///< none for the agent filter, which is a number
};
const Row kRows[] = {
    {"lblDatabase", "txtDatabase", &DBSetting::Database},
    {"lblView", "txtView", &DBSetting::View},
    {"lblKey", "txtKey", &DBSetting::Key},
    {"lblAgentField", "txtAgentField", &DBSetting::AgentField},
    {"lblAgentFilter", "txtAgentFilter", nullptr},
    {"lblTypeField", "txtTypeField", &DBSetting::TypeField},
    {"lblTaskField", "txtTaskField", &DBSetting::TaskField},
    {"lblCreatedField", "txtCreatedField", &DBSetting::CreatedField},
    {"lblModifiedField", "txtModifiedField", &DBSetting::ModifiedField},
    {"lblJobField", "txtJobField", &DBSetting::JobField},
    {"lblNumberField", "txtNumberField", &DBSetting::NumberField},
    {"lblPredecessorsField", "txtPredecessorsField", &DBSetting::PredecessorsField},
};
} // namespace

SettingsEditor::SettingsEditor(QWidget* parent, Prompt& prompt, FileDialogs& files)
    : DialogBase(parent, prompt), files_(files) {
    auto* grid = new QGridLayout(this);
    // Counts grid rows: the 12 entries take rows 0 to 11, which leaves 12 for the button bar added
    // after the loop.
    int line = 0;
    for (const Row& row : kRows) {
        auto* label = new QLabel(this);
        label->setObjectName(QLatin1String(row.label));
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(row.box));
        edit->setMinimumWidth(320);
        label->setBuddy(edit);
        grid->addWidget(label, line, 0);
        grid->addWidget(edit, line, 1);
        boxes_.insert(QLatin1String(row.box), edit);
        ++line;
    }
    QPushButton* openButton = NewButton("cmdOpen");
    QPushButton* saveButton = NewButton("cmdSave");
    QPushButton* closeButton = NewButton("cmdClose");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(openButton);
    buttons->addWidget(saveButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    grid->addLayout(buttons, line, 0, 1, 2);

    connect(openButton, &QPushButton::clicked, this, &SettingsEditor::open);
    connect(saveButton, &QPushButton::clicked, this, &SettingsEditor::save);
    connect(closeButton, &QPushButton::clicked, this, &SettingsEditor::reject);
}

void SettingsEditor::Load() {
    Form().InitForm(1600);
    CaptionCommonButtons();
    Form().InitControls(
        1601,
        QStringLiteral("lblDatabase, lblView, lblKey, lblAgentField, lblAgentFilter, lblTypeField, "
                       "lblTaskField, lblCreatedField, lblModifiedField, lblJobField, "
                       "lblNumberField, lblPredecessorsField, cmdOpen, cmdSave"),
        Messages());
}

// Only names from the row table may be passed. Another name yields a null pointer, which the
// callers use without a check.
QLineEdit* SettingsEditor::box(const char* name) const {
    return boxes_.value(QLatin1String(name));
}

// Record takes its text settings through here, so blanks around an entry never reach a file.
QString SettingsEditor::text(const char* name) const {
    return TrimBlanks(box(name)->text());
}

void SettingsEditor::SetTheSettings(std::shared_ptr<const DBSetting> settings) {
    settings_ = std::move(settings);
    // A null record is stored, but the boxes keep what they show.
    if (!settings_) return;
    for (const Row& row : kRows)
        box(row.box)->setText(row.text ? (*settings_).*row.text : QString::number(settings_->AgentFilter));
}

// Builds a fresh record from the boxes, or returns nothing when the agent filter is not a usable
// number. The boxes themselves are not changed, so the user can correct the entry.
std::optional<DBSetting> SettingsEditor::Record() const {
    // The filter dialog offers the eight name parts (0..255); -1 asks for them at the next import.
    const std::optional<int16_t> filter = RoundToInt16(LenientNumber(box("txtAgentFilter")->text()));
    // Both ends of the range are allowed: -1 and 255 pass, while -2 and 256 are refused.
    if (!filter || *filter < AgentFilterAsk || *filter > NamePartAll) return std::nullopt;
    DBSetting record;
    for (const Row& row : kRows)
        if (row.text) record.*row.text = text(row.box);
    // Set apart from the loop, because this row has no text member to assign through.
    record.AgentFilter = *filter;
    // The result is -1 only when both fields are empty; one of them is enough for 0. The texts are
    // already trimmed, so a box holding just blanks counts as empty.
    record.FieldMissing = record.AgentField.isEmpty() && record.TaskField.isEmpty() ? -1 : 0;
    return record;
}

QString SettingsEditor::settingsFolder() const {
    const QString folder = GetRegString(RegApplication, RegSectionApplicationInfo,
                                        QStringLiteral("SavePathName"), ApplicationInfo::DefaultSavePath());
    // The empty test is needed beside the existence test, since QDir takes an empty path as the
    // current directory, which would pass. A saved folder that has since been removed also falls
    // back to the home directory.
    return folder.isEmpty() || !QDir(folder).exists() ? QDir::homePath() : folder;
}

void SettingsEditor::open() {
    FileRequest request;
    request.folder = settingsFolder();
    request.filter = Form().GetResString(kTextFilter);
    request.title = Form().GetResString(kTextOpenTitle);
    const QString file = files_.Run(request);
    // No file chosen: the form stays as it is.
    if (file.isEmpty()) return;
    // Reading into a separate object means that a failure halfway leaves both settings_ and the
    // boxes untouched.
    auto loaded = std::make_shared<DBSetting>();
    try {
        loaded->ReadSettingsFile(file);
    } catch (const ModelError& e) {
        // A name that is no file to read is said so; a damaged record has its own text.
        TraceFailure(QStringLiteral("settings editor: open"), e.Message());
        // An empty text means the fault has no file message of its own; text 1616 is then used,
        // with the file name put in place of its |1 mark and the error's message as detail.
        const QString text = FileFaultText(e.Number(), file, e.Message());
        if (!text.isEmpty())
            Messages().MsgBox(text, BoxExclamation);
        else
            Messages().MsgBoxDetail(Form().GetResString(1616).replace(QStringLiteral("|1"), file),
                                    DisplayText(e.Message()), BoxExclamation);
        return;
    }
    // Replaces all the boxes, so edits that were not saved are lost at this point.
    SetTheSettings(std::move(loaded));
}

void SettingsEditor::save() {
    // Taken before the file dialog runs, so a bad filter is reported without first asking for a
    // file name.
    const std::optional<DBSetting> record = Record();
    if (!record) {
        // A number the settings cannot hold is refused before anything is written.
        Messages().MsgBox(
            Form().GetResString(1617).replace(QStringLiteral("|1"), box("txtAgentFilter")->text()),
            BoxExclamation);
        return;
    }
    FileRequest request;
    request.save = true;
    request.folder = settingsFolder();
    request.filter = Form().GetResString(kTextFilter);
    request.title = Form().GetResString(kTextSaveTitle);
    request.defaultExt = QStringLiteral("SET");
    const QString file = files_.Run(request);
    if (file.isEmpty()) return;
    try {
        // Only a ModelError is handled here; another exception type passes on to the caller. After
        // a failed write the boxes still hold the entries for another try.
        record->WriteSettingsFile(file);
    } catch (const ModelError& e) {
        TraceFailure(QStringLiteral("settings editor: save"), e.Message());
        Messages().MsgBoxDetail(Form().GetResString(1615).replace(QStringLiteral("|1"), file),
                                DisplayText(e.Message()), BoxExclamation);
    }
}
