#pragma once

// Prompts and dialogs for the tools that drive windows with nobody at the screen (pictures made
// offscreen): boxes are printed, questions declined, dialogs cancelled.
#include "windows/Dialogs.h"
#include "windows/Prompt.h"

/// Prints each box on standard error after `tool`; Yes/No questions are answered No, the rest Cancel.
class PrintedPrompt : public Prompt {
  public:
    explicit PrintedPrompt(const char* tool) : tool_(tool) {}
    int MsgBox(const QString& text, int flags, const QString& title) override;

  private:
    const char* tool_;
};

/// Every file dialog is cancelled.
class NoFileDialogs : public FileDialogs {
  public:
    QString Run(const FileRequest&) override { return QString(); }
};

/// Every dialog is cancelled, except the single-item picker, which takes the first item.
class CancellingDialogs : public Dialogs {
  public:
    QString ChooseDatabase() override { return QString(); }
    QString ChooseView() override { return QString(); }
    std::optional<FieldChoice> ChooseFieldsAndKey() override { return std::nullopt; }
    int16_t ChooseFilter(int16_t) override { return FilterCancelled; }
    QString ChooseViewTitle(const QStringList&) override { return QString(); }
    void EditSettings(std::shared_ptr<DBSetting>) override {}
    std::optional<Workflow::ItemList> SelectAgents(const Workflow&) override { return std::nullopt; }
    std::optional<Workflow::ItemList> SelectTasks(const Workflow&) override { return std::nullopt; }
    std::optional<Workflow::DocList> SelectDocuments(const Workflow::DocList&) override {
        return std::nullopt;
    }
    int SelectOne(Entity, const QStringList& names) override { return names.isEmpty() ? 0 : 1; }
    std::optional<int> CircleDistance(int, int, int) override { return std::nullopt; }
    std::optional<ClusterDistance> MatrixDistance(ClusterDistance) override { return std::nullopt; }
};
