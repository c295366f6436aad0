#include "dialogs/ListForm.h"

#include "dialogs/ClickList.h"

#include "model/Codes.h"
#include "model/DocIdentifier.h"
#include "model/Entity.h"
#include "model/ProgramTexts.h"
#include "model/StringHelpers.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

// A tool window floats above its parent, the main window, and leaves the focus where it is.
ListForm::ListForm(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("frmList"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    list_ = new ClickList(this);
    list_->setObjectName(QStringLiteral("livDocuments"));
    list_->setColumnCount(2);
    // The name takes the room the count leaves; the count is always seen whole.
    QHeaderView& header = *list_->header();
    header.setSectionsClickable(false);
    header.setStretchLastSection(false);
    header.setSectionResizeMode(0, QHeaderView::Stretch);
    header.setSectionResizeMode(1, QHeaderView::ResizeToContents);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    resize(4260 / 15, 2715 / 15);
    connect(list_, &ClickList::Clicked, this, &ListForm::SelectionEvent);
    view_.WatchKeys(*this, *list_);
}

ListForm::~ListForm() = default;

void ListForm::Load(const QWidget* center) {
    formBase_.SetMyForm(this);
    if (center) formBase_.CenterFormIn(*center);
    formBase_.InitForm(1150);
    list_->setHeaderLabels({QString(), ResString(1153)});
}

void ListForm::SetMode(Entity view) {
    QString heading;
    // The rows are the other items: tasks in a view of agents, agents in a view of tasks.
    if (view != Entity::AgentTask) {
        heading = ResString(view.Pick(1152, 1151, 0));
        formBase_.InitForm(view.Pick(1155, 1154, 0));
    }
    list_->headerItem()->setText(0, heading);
}

void ListForm::SetItems(const TupelList* items) {
    raise();
    items_ = items ? std::make_unique<TupelList>(*items) : nullptr;
    list_->clear();
    if (!items_) return;
    for (int i = 1; i <= items_->Count(); ++i) {
        const auto& item = items_->Item(i);
        auto* row = new QTreeWidgetItem(QStringList{item ? DisplayText(item->StringValue) : QString(),
                                                    item ? QString::number(item->IntegerValue) : QString()});
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        list_->addTopLevelItem(row);
    }
    // Wide enough for the longest name beside the count, as far as a third of the screen allows.
    const QAbstractItemView& view = *list_;
    const int names = view.sizeHintForColumn(0) + 8;
    const int counts = std::max(view.sizeHintForColumn(1), list_->header()->sectionSizeHint(1)) + 8;
    const int chrome =
        width() - list_->viewport()->width() + list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QScreen* screen = this->screen();
    const int limit = screen ? screen->availableGeometry().width() / 3 : 600;
    const int wanted = std::min(names + counts + chrome, std::max(limit, width()));
    if (wanted > width()) resize(wanted, height());
}

void ListForm::SelectionEvent() {
    selected_ = std::make_shared<Workflow::DocList>();
    if (items_)
        for (int i = 1; i <= items_->Count() && i <= list_->topLevelItemCount(); ++i) {
            // Rows stand in the items' order: row i - 1 is item i.
            const auto& item = items_->Item(i);
            if (!item || !list_->topLevelItem(i - 1)->isSelected()) continue;
            for (const auto& document : item->UpdatedDocs)
                if (document) selected_->Add(document, QString::number(document->DocNumber));
        }
    // One command: a view that failed to switch its mode is not asked to mark as well.
    view_.Drive([this](ToolWindowView& view) {
        view.SetDocsSelectedMode();
        view.MarkEdges(selected_);
    });
}

void ListForm::Unload() {
    unloading_ = true;
    close();
    deleteLater();
}

void ListForm::closeEvent(QCloseEvent* event) {
    ToolWindowOwner* owner = std::exchange(owner_, nullptr);
    view_.Set(nullptr);
    formBase_.SetMyForm(nullptr);
    event->accept();
    if (!unloading_ && owner) owner->UnloadFrmList();
}
