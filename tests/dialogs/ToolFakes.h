#pragma once

// Doubles of the view and the owner the tool windows drive, and the documents and rows they show.
#include "DialogRig.h"

#include "windows/ToolWindowLinks.h"

#include "model/DocIdentifier.h"
#include "model/ProgramTexts.h"
#include "model/TupelSI.h"

#include <QObject>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <stdexcept>

/// A view that records every call as one line ("key down 17/2", "mark 3,5", ...).
class FakeToolView : public QObject, public ToolWindowView {
  public:
    QStringList Calls;
    bool Open = true;
    bool MarkChecked = false;
    bool HideChecked = false;
    ToolDocListPtr Selection; ///< what `SelectDocuments` answers
    bool MarkFails = false;   ///< `MarkEdges` throws

    bool IsOpen() const override { return Open; }
    void KeyDown(int code, int shift) override {
        Calls << QStringLiteral("key down %1/%2").arg(code).arg(shift);
    }
    void KeyUp(int code, int shift) override { Calls << QStringLiteral("key up %1/%2").arg(code).arg(shift); }
    void SetDocsSelectedMode() override { Calls << QStringLiteral("selected mode"); }
    void MarkEdges(ToolDocListPtr documents) override {
        if (MarkFails) throw std::runtime_error("the graph is gone");
        Calls << QStringLiteral("mark ") + Numbers(documents);
    }
    ToolDocListPtr SelectDocuments() override {
        Calls << QStringLiteral("select documents");
        return Selection;
    }
    void UnselectAndUnmarkAgent() override { Calls << QStringLiteral("unmark"); }
    void FilterHide() override { Calls << QStringLiteral("filter hide"); }
    bool MarkModeChecked() const override { return MarkChecked; }
    void SetMarkModeChecked(bool checked) override {
        MarkChecked = checked;
        Calls << QStringLiteral("mark mode %1").arg(checked);
    }
    void SetHideModeChecked(bool checked) override {
        HideChecked = checked;
        Calls << QStringLiteral("hide mode %1").arg(checked);
    }

    /// The document numbers of a list in its order, comma-separated; "none" for no list.
    static QString Numbers(const ToolDocListPtr& documents) {
        if (!documents) return QStringLiteral("none");
        QStringList numbers;
        for (const auto& d : *documents)
            numbers << QString::number(d->DocNumber);
        return numbers.join(QLatin1Char(','));
    }
};

inline std::shared_ptr<DocIdentifier> Doc(int16_t number, const QString& type, const QString& job,
                                          const QString& created) {
    auto d = std::make_shared<DocIdentifier>();
    d->DocNumber = number;
    d->DocType = type;
    d->DocJob = job;
    d->DocCreated = created;
    return d;
}

/// Documents keyed by number, in the order given.
inline Workflow::DocList Docs(std::initializer_list<std::shared_ptr<DocIdentifier>> documents) {
    Workflow::DocList list;
    for (const auto& d : documents)
        list.Add(d, QString::number(d->DocNumber));
    return list;
}

inline std::shared_ptr<TupelSI> Row(const QString& name, int16_t count, const Workflow::DocList& documents) {
    auto row = std::make_shared<TupelSI>();
    row->StringValue = name;
    row->IntegerValue = count;
    for (const auto& d : documents)
        row->UpdatedDocs.Add(d, QString::number(d->DocNumber));
    return row;
}

/// An owner that records the windows' calls and, like the workbook, may unload the window from
/// within its close.
class FakeOwner : public ToolWindowOwner {
  public:
    QStringList Calls;
    std::function<void()> OnCall;
    void UnloadSelectDocuments(SelectDocumentsForm&) override { note(QStringLiteral("unload documents")); }
    void UnloadFrmList() override { note(QStringLiteral("unload list")); }

  private:
    void note(const QString& call) {
        Calls << call;
        if (OnCall) OnCall();
    }
};

/// The language of the texts from now on (0 or 10000).
struct Language {
    explicit Language(int offset = 0) { UseLanguage(offset); }
};

/// A picture of the window named after it and the language in use.
inline void SaveLanguagePicture(QWidget& widget, const QString& name) {
    SavePicture(widget, name + QLatin1Char('-') + LanguageTag(LanguageOffset()));
}
