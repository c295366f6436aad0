#pragma once

#include "app/GraphView.h"
#include "windows/Dialogs.h"

#include <QMdiArea>
#include <QPointer>
#include <QTextBrowser>
#include <QWidget>
#include <memory>

/// File dialogs as Qt's own dialogs.
class QtFileDialogs : public FileDialogs {
  public:
    explicit QtFileDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    QString Run(const FileRequest& request) override;
    /// "shown|pattern|shown|pattern" as a Qt name filter list.
    static QStringList NameFilters(const QString& pairs);

  private:
    QPointer<QWidget> parent_;
};

/// The program's HTML help, in its language, in a window of its own.
class HelpWindow : public HelpViewer {
  public:
    /// The help window belongs to `parent`, so it does not keep the program running on its own.
    void SetParent(QWidget* parent) { parent_ = parent; }
    ~HelpWindow() override;
    bool ShowContents() override;
    bool ShowPage(const QString& page) override;
    /// The help file of a language offset.
    static QString ContentsUrl(int languageOffset);
    QWidget* Window() const { return window_.data(); }

  private:
    QPointer<QWidget> parent_;
    QPointer<QTextBrowser> window_;
};

/// Plain Qt dialogs that stand in for the program's dialogs until they land: each asks the person
/// for what the real one would, and cancelling cancels. Field names and key start from the program
/// setting group "StandIn" (keys AgentField, TaskField, ... Key) when it holds them.
class StandInDialogs : public Dialogs {
  public:
    explicit StandInDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    QString ChooseDatabase() override;
    QString ChooseView() override;
    std::optional<FieldChoice> ChooseFieldsAndKey() override;
    int16_t ChooseFilter(int16_t current) override;
    QString ChooseViewTitle(const QStringList& available) override;
    void EditSettings(std::shared_ptr<DBSetting> settings) override;
    std::optional<Workflow::ItemList> SelectAgents(const Workflow& workflow) override;
    std::optional<Workflow::ItemList> SelectTasks(const Workflow& workflow) override;
    std::optional<Workflow::DocList> SelectDocuments(const Workflow::DocList& available) override;
    int SelectOne(int16_t mode, const QStringList& names) override;
    std::optional<int> CircleDistance(int minimum, int current, int maximum) override;
    std::optional<ClusterDistance> MatrixDistance(ClusterDistance current) override;

  private:
    QPointer<QWidget> parent_;
};

/// Views that stand in for the graph views until they land: a window in the frame that names the
/// view and sums up its workflow.
class StandInViewFactory : public GraphViewFactory {
  public:
    explicit StandInViewFactory(QMdiArea* area) : area_(area) {}
    std::shared_ptr<WorkbookView> NewView(Workbook& workbook) override;

  private:
    QPointer<QMdiArea> area_;
};
