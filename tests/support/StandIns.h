#pragma once

#include "app/WorkbookView.h"
#include "windows/Dialogs.h"

#include <QMdiArea>
#include <QPointer>
#include <QWidget>
#include <memory>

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
    int SelectOne(Entity entity, const QStringList& names) override;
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
