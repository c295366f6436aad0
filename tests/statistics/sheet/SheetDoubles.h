#pragma once

// What the spreadsheet tests share: a prompt that keeps every box, and a folder with copies of the
// shipped templates.
#include "sheet/Worksheet.h"
#include "windows/Prompt.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <functional>

/// Answers OK to every box and keeps text, buttons and title.
class RecordingPrompt : public Prompt {
  public:
    struct Box {
        QString text;
        int flags = 0;
        QString title;
        QString detail; ///< the reason beneath the fixed text, "" for a box without one
    };
    QList<Box> Boxes;
    std::function<void()> WhileShown; ///< runs as the box would be up
    int MsgBox(const QString& text, int flags, const QString& title = QString()) override {
        return MsgBoxDetail(text, QString(), flags, title);
    }
    int MsgBoxDetail(const QString& text, const QString& detail, int flags,
                     const QString& title = QString()) override {
        Boxes.append({text, flags, title, detail});
        if (WhileShown) WhileShown();
        return AnswerOK;
    }
};

/// A temporary folder holding copies of the shipped templates.
class TemplateFolder {
  public:
    TemplateFolder() {
        const QDir shipped(QStringLiteral(TEMPLATE_DIR));
        for (const QString& name : shipped.entryList(QDir::Files))
            QFile::copy(shipped.filePath(name), dir_.filePath(name));
    }
    /// The folder, without a trailing separator.
    QString Path() const { return dir_.path(); }
    QString FilePath(const QString& name) const { return dir_.filePath(name); }

  private:
    QTemporaryDir dir_;
};

/// A hand-over matrix of n agents, as the statistics paste it: a corner, n names across, then n rows
/// of a name and zeros with the row's number on the diagonal.
inline CellTable DiagonalMatrix(int n) {
    CellTable table;
    table.Add(QStringLiteral("von\\nach"));
    for (int c = 1; c <= n; ++c)
        table.Add(QStringLiteral("Bearbeiter %1").arg(c));
    for (int r = 1; r <= n; ++r) {
        table.NewRow();
        table.Add(QStringLiteral("Bearbeiter %1").arg(r));
        table.Add(int64_t(0), r - 1);
        table.Add(int64_t(r));
        table.Add(int64_t(0), n - r);
    }
    return table;
}
