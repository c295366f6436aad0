#pragma once

#include "dialogs/DialogBase.h"

#include <QHash>

class NotesAccess;
class QTreeWidget;
class QTreeWidgetItem;

/// Chooses a view of the open database. Cascading view names ("Status\Offen") become nested nodes;
/// only a node without children can be chosen.
class ViewDialog : public DialogBase {
    Q_OBJECT

  public:
    /// `notes` may be none: then the tree stays empty.
    ViewDialog(QWidget* parent, Prompt& prompt, NotesAccess* notes);
    ~ViewDialog() override;
    /// Captions and the tree of the open database's views; throws `FormLoadAborted`.
    void Load();

    /// The chosen view's name without its alias, exactly as the database holds it; "" after Cancel or
    /// the close box.
    QString ViewName() const { return viewName_; }

    /// Fills the tree from a list of view names as the library gives it (names separated by ";").
    void FillTree(const QString& names);

  protected:
    void Cancel() override { viewName_.clear(); }

  private:
    QTreeWidgetItem* addPath(const QStringList& pieces, qsizetype count);
    void open();
    void doubleClicked(QTreeWidgetItem* item);

    NotesAccess* notes_;
    QTreeWidget* tree_;
    QHash<QString, QTreeWidgetItem*> nodes_; ///< by the folded path of their pieces
    QString viewName_;
};
