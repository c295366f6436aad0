#pragma once

#include "model/DBSetting.h"
#include "model/Entity.h"
#include "model/Workflow.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

/// The field names and key chosen in the field and key dialog.
struct FieldChoice {
    QString AgentField, TaskField, ModifiedField, CreatedField, TypeField, JobField, NumberField,
        PredecessorsField;
    QString TextKey; ///< taken trimmed as the key
};

/// The field names and key `settings` already hold, as the field dialog starts from them.
inline FieldChoice FieldChoiceOf(const DBSetting& settings) {
    FieldChoice f;
    f.AgentField = settings.AgentField;
    f.TaskField = settings.TaskField;
    f.ModifiedField = settings.ModifiedField;
    f.CreatedField = settings.CreatedField;
    f.TypeField = settings.TypeField;
    f.JobField = settings.JobField;
    f.NumberField = settings.NumberField;
    f.PredecessorsField = settings.PredecessorsField;
    f.TextKey = settings.Key;
    return f;
}

/// The distances of a matrix layout, twips: column and row step, minimal horizontal and vertical gap.
struct ClusterDistance {
    int Left = 0;
    int Top = 0;
    int MinLeft = 0;
    int MinTop = 0;
};

/// Every modal dialog the main window, the workbook and the views show. The program's
/// implementation shows the real dialogs; tests script the answers. Every call blocks until the
/// dialog is closed, and the dialog counts as open (`ModalDialogScope`) meanwhile; "cancelled"
/// answers are as noted.
class Dialogs {
  public:
    virtual ~Dialogs() = default;

    /// The database to open; "" when cancelled.
    virtual QString ChooseDatabase() = 0;
    /// The view of the open database; "" when cancelled.
    virtual QString ChooseView() = 0;
    /// Field names and key, read in the open view; none when cancelled.
    virtual std::optional<FieldChoice> ChooseFieldsAndKey() = 0;
    /// The same dialog starting from the names `start` holds (those of a settings file).
    virtual std::optional<FieldChoice> ChooseFieldsAndKeyFrom(const FieldChoice& start) {
        (void)start;
        return ChooseFieldsAndKey();
    }
    /// The agent-name filter, starting from `current`; `FilterCancelled` when cancelled.
    virtual int16_t ChooseFilter(int16_t current) = 0;
    /// One of the offered view titles; "" when cancelled.
    virtual QString ChooseViewTitle(const QStringList& available) = 0;
    /// The settings editor on `settings` (none: no analysis open). It only reads them: edits reach
    /// nothing but the settings files it saves.
    virtual void EditSettings(std::shared_ptr<DBSetting> settings) = 0;

    /// The agent and task pickers: the chosen list, none when cancelled.
    virtual std::optional<Workflow::ItemList> SelectAgents(const Workflow& workflow) = 0;
    virtual std::optional<Workflow::ItemList> SelectTasks(const Workflow& workflow) = 0;
    /// The document picker: the chosen documents, none when cancelled.
    virtual std::optional<Workflow::DocList> SelectDocuments(const Workflow::DocList& available) = 0;
    /// The single-item picker of `entity`'s items: 1-based position in `names`, 0 when cancelled.
    virtual int SelectOne(Entity entity, const QStringList& names) = 0;
    /// The circle distance dialog; none when cancelled.
    virtual std::optional<int> CircleDistance(int minimum, int current, int maximum) = 0;
    /// The matrix distance dialog on the current distances: all four as chosen, none when cancelled.
    virtual std::optional<ClusterDistance> MatrixDistance(ClusterDistance current) = 0;
};

/// What a file dialog is asked for. `filter` is in pairs "shown|pattern|shown|pattern".
struct FileRequest {
    bool save = false;
    QString folder;
    QString filter;
    QString defaultExt; ///< added to a save name without extension
    QString title;
    QString fileName; ///< the name a save dialog proposes in `folder` ("": none)
};

/// The open and save file dialogs; tests script the chosen names. A dialog counts as open
/// (`ModalDialogScope`) while it shows.
class FileDialogs {
  public:
    virtual ~FileDialogs() = default;
    /// The chosen file; "" when cancelled.
    virtual QString Run(const FileRequest& request) = 0;
};

/// The help window of the program.
class HelpViewer {
  public:
    virtual ~HelpViewer() = default;
    /// Shows the contents of the help in the program's language; false when there is none.
    virtual bool ShowContents() = 0;
    /// Shows one page of the help ("graphs.html#captions", see `HelpPageFor`); false when there
    /// is none.
    virtual bool ShowPage(const QString& page) {
        (void)page;
        return ShowContents();
    }
};
