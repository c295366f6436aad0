#pragma once

#include "windows/Dialogs.h"
#include "windows/QtFileDialogs.h"
#include "windows/QtPrompt.h"

#include <QPointer>

/// The program's real dialogs. Each call shows its dialog modally over the parent and blocks until
/// it is closed.
class ProgramDialogs : public Dialogs {
  public:
    explicit ProgramDialogs(QWidget* parent = nullptr) : parent_(parent) {}

    /// The window the dialogs centre over.
    void SetParent(QWidget* parent) {
        parent_ = parent;
        ownPrompt_.SetParent(parent);
        ownFiles_.SetParent(parent);
    }
    /// The message boxes and file dialogs the dialogs use (none: real ones of their own).
    void SetSeams(Prompt* prompt, FileDialogs* files) {
        prompt_ = prompt;
        files_ = files;
    }

    // Opening a database and its view, settings, the single-item picker.
    QString ChooseDatabase() override;
    QString ChooseView() override;
    std::optional<FieldChoice> ChooseFieldsAndKey() override;
    std::optional<FieldChoice> ChooseFieldsAndKeyFrom(const FieldChoice& start) override;
    /// `AgentFilterAsk` shows the dialog without a preset (every name part offered).
    int16_t ChooseFilter(int16_t current) override;
    QString ChooseViewTitle(const QStringList& available) override;
    void EditSettings(std::shared_ptr<DBSetting> settings) override;
    int SelectOne(Entity entity, const QStringList& names) override;

    // The pickers and distance dialogs of the views.
    std::optional<Workflow::ItemList> SelectAgents(const Workflow& workflow) override;
    std::optional<Workflow::ItemList> SelectTasks(const Workflow& workflow) override;
    std::optional<Workflow::DocList> SelectDocuments(const Workflow::DocList& available) override;
    std::optional<int> CircleDistance(int minimum, int current, int maximum) override;
    std::optional<ClusterDistance> MatrixDistance(ClusterDistance current) override;

  protected:
    QWidget* Parent() const { return parent_; }
    Prompt& Messages() { return prompt_ ? *prompt_ : ownPrompt_; }
    FileDialogs& Files() { return files_ ? *files_ : ownFiles_; }

  private:
    QPointer<QWidget> parent_;
    Prompt* prompt_ = nullptr;
    FileDialogs* files_ = nullptr;
    QtPrompt ownPrompt_;
    QtFileDialogs ownFiles_;
};
