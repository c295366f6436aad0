/*
 * Shows document counts summed over a set of nodes in a small tool window, and lets two check
 * boxes switch marking and hiding in a linked view. SetWorkStep supplies the edge lookup that
 * SetNode needs for its sums, so it has to come first. SetWorkstepView makes the link through
 * which the check box handlers act, and closing the window drops it.
 */
#include "dialogs/WSNPropertiesForm.h"

#include "ui_WSNPropertiesForm.h"

#include "graphs/WFGraph.h"

#include <QCloseEvent>

WSNPropertiesForm::WSNPropertiesForm(QWidget* parent)
    : QWidget(parent, Qt::Tool), ui_(std::make_unique<Ui::WSNPropertiesForm>()) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_ShowWithoutActivating);
    connect(ui_->chkMark, &QCheckBox::toggled, this, &WSNPropertiesForm::markClicked);
    connect(ui_->chkHide, &QCheckBox::toggled, this, &WSNPropertiesForm::hideClicked);
    // Must follow setupUi, because only children that already exist are watched.
    view_.WatchKeys(*this, *ui_->chkMark);
}

// Defined here, where the generated Ui class is complete, as unique_ptr needs that to delete it.
WSNPropertiesForm::~WSNPropertiesForm() = default;

void WSNPropertiesForm::Load(Prompt& prompt) {
    view_.SetPrompt(&prompt);
    formBase_.SetMyForm(this);
    formBase_.InitControls(
        1500,
        QStringLiteral("lblDocs, lblReceived, lblHandledDocs, lblSendDocs, lblLastAgent, chkMark, chkHide"),
        prompt);
    // While this flag is true both check box handlers return at once, so the boxes can change
    // without touching the view.
    SetCheckBox = false;
    resize(sizeHint().expandedTo(size()));
}

void WSNPropertiesForm::SetWorkStep(const std::shared_ptr<WFGraph>& graph) {
    // A weak reference keeps the form from holding the graph alive. Once the graph is gone each
    // lookup gives null, and the edge sums become 0.
    std::weak_ptr<WFGraph> weak = graph;
    edges_ = [weak](int32_t number) -> std::shared_ptr<WFEdge> {
        const auto held = weak.lock();
        return held ? held->GetEdge(number) : nullptr;
    };
}

void WSNPropertiesForm::SetWorkstepView(ToolWindowView* view) {
    view_.Set(view);
    bool marking = false;
    view_.Drive([&marking](ToolWindowView& live) { marking = live.MarkModeChecked(); });
    // If the box was clear, this also fires markClicked, which marks the edges in the newly linked
    // view. A view that is not marking leaves the box as it stands.
    if (marking) ui_->chkMark->setChecked(true);
}

void WSNPropertiesForm::SetNode(const NodeList& nodes) {
    // Sums over many nodes run past 16 bits; an edge the graph does not know counts nothing.
    int64_t processed = 0, forwarded = 0, received = 0;
    // Without a lookup function, every edge counts as 0.
    auto sum = [this](EdgeNumbers& numbers) {
        int64_t total = 0;
        for (int32_t number : numbers)
            if (const auto edge = edges_ ? edges_(number) : nullptr) total += edge->NumOfHandledDocs();
        return total;
    };
    for (const auto& node : nodes) {
        if (!node) continue;
        processed += node->NumOfHandledDocs();
        forwarded += sum(node->Successors());
        received += sum(node->Predecessors());
    }
    ui_->txtReceivedDocs->setText(QString::number(received));
    ui_->txtSendDocs->setText(QString::number(forwarded));
    // Documents handled but not passed on: 10 handled and 7 forwarded leave 3.
    ui_->txtLastAgent->setText(QString::number(processed - forwarded));
    ui_->txtHandledDocs->setText(QString::number(processed));
    raise();
}

void WSNPropertiesForm::markClicked(bool checked) {
    if (SetCheckBox) return;
    view_.Drive([checked](ToolWindowView& view) {
        view.SetMarkModeChecked(checked);
        if (!checked) view.UnselectAndUnmarkAgent();
    });
    // Clearing the box ends here, with the marks already removed above; only checking it goes on
    // to select documents and mark their edges.
    if (!checked) return;
    view_.Drive([](ToolWindowView& view) { view.MarkEdges(view.SelectDocuments()); });
}

void WSNPropertiesForm::hideClicked(bool checked) {
    if (SetCheckBox) return;
    view_.Drive([checked](ToolWindowView& view) {
        // The mode is set before the filter runs, since FilterHide is given no argument to tell it
        // the new state.
        view.SetHideModeChecked(checked);
        view.FilterHide();
    });
}

void WSNPropertiesForm::closeEvent(QCloseEvent* event) {
    // Unlinks the view, so a check box changed after closing no longer reaches it.
    view_.Set(nullptr);
    formBase_.SetMyForm(nullptr);
    event->accept();
}
