#pragma once

#include "dialogs/DialogBase.h"

#include <QStringList>

class FileDialogs;
class NotesAccess;
class QComboBox;
class QLineEdit;
class QListWidget;

/// Chooses the database of a new analysis: the local data directory ("Local") or a known server,
/// one directory at a time with its folders to descend into, or a file name typed or browsed.
/// Every library call goes through `NotesAccess`; the dialog opens nothing itself.
class DatabaseDialog : public DialogBase {
    Q_OBJECT

  public:
    /// `notes` may be none: then there are no servers and no listings.
    DatabaseDialog(QWidget* parent, Prompt& prompt, FileDialogs& files, NotesAccess* notes);
    ~DatabaseDialog() override;
    /// Captions, servers and the local directory; throws `FormLoadAborted`.
    void Load();

    /// The chosen database: the listed directory, "\" and the entry's name, or the typed or browsed
    /// name as it stands; "" after Cancel or the close box.
    QString DBName() const { return dbName_; }
    /// The directory listed now.
    QString CurrentPath() const { return path_; }

  protected:
    void Cancel() override { dbName_.clear(); }

  private:
    void fillServers();
    void setCurrentPath();
    void fillDatabases();
    void open();
    void rowChosen();
    void typed();
    void browse();
    void serverChosen();
    static void log(const QString& line);

    FileDialogs& files_;
    NotesAccess* notes_;
    QComboBox* servers_;
    QListWidget* databases_;
    QLineEdit* fileName_;
    QString server_;
    QString path_;
    QString top_;         ///< the folder the listing starts in; the person can go back up to it
    QStringList entries_; ///< entry name per pair number of the listing
    QString dbName_;
    bool nameTyped_ = false;
};
