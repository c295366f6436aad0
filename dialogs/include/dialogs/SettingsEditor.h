#pragma once

#include "dialogs/DialogBase.h"

#include "model/DBSetting.h"

#include <QHash>
#include <memory>
#include <optional>

class FileDialogs;
class QLineEdit;

/// Shows analysis settings in twelve boxes, loads a settings file into them and saves them as a
/// settings file. It never writes to the settings it is handed: what the person edits reaches
/// nothing but the file Save writes.
class SettingsEditor : public DialogBase {
    Q_OBJECT

  public:
    SettingsEditor(QWidget* parent, Prompt& prompt, FileDialogs& files);
    /// Captions; the boxes start empty. Throws `FormLoadAborted`.
    void Load();

    /// Shows `settings` in the boxes (none: the boxes stay as they are).
    void SetTheSettings(std::shared_ptr<const DBSetting> settings);
    /// The settings shown last by `SetTheSettings` or Open.
    std::shared_ptr<const DBSetting> TheSettings() const { return settings_; }

    /// The record the boxes make: names without surrounding blanks, the agent filter read by its
    /// leading number; none when that number lies outside the 16-bit range.
    std::optional<DBSetting> Record() const;

  private:
    QLineEdit* box(const char* name) const;
    QString text(const char* name) const;
    QString settingsFolder() const;
    void open();
    void save();

    FileDialogs& files_;
    QHash<QString, QLineEdit*> boxes_;
    std::shared_ptr<const DBSetting> settings_;
};
