#pragma once

// Small workflows for the statistics, read through the workflow's own import from an access-library
// double. A document is written as its steps, separated by ";": "agent/task" with "<k" for each
// predecessor at position k, e.g. "A/X; B/Y<1; A/X<2". Without agents a step is "/task", without
// tasks just "agent".
#include "ImportSupport.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>

// Texts in test failures as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

class CaseBuilder {
  public:
    enum Fields { AgentsAndTasks, AgentsOnly, TasksOnly };

    /// Adds a document; its number is its position among those added.
    CaseBuilder& Doc(const QString& steps) {
        QStringList agents, tasks, numbers, predecessors;
        QList<QStringList> refsOf;
        for (const QString& raw : steps.split(u';', Qt::SkipEmptyParts)) {
            QStringList pieces = raw.trimmed().split(u'<');
            const QString step = pieces.takeFirst();
            const qsizetype slash = step.indexOf(u'/');
            agents << (slash < 0 ? step : step.left(slash));
            tasks << (slash < 0 ? QString() : step.mid(slash + 1));
            numbers << QString::number(agents.size());
            refsOf << pieces;
        }
        for (const QStringList& refs : refsOf) {
            QStringList names;
            for (const QString& p : refs) {
                const int k = p.trimmed().toInt();
                names << agents.value(k - 1) + u'!' + tasks.value(k - 1) + u'!' + QString::number(k);
            }
            // "-" names no step; an empty entry would let the import chain the step to the one before.
            predecessors << (names.isEmpty() ? QStringLiteral("-") : names.join(u'|'));
        }
        QStringList fields;
        fields << QStringLiteral("Bearbeiter") << agents.join(u';') << QStringLiteral("Aufgabe")
               << tasks.join(u';') << QStringLiteral("Nr") << numbers.join(u';') << QStringLiteral("Vorg")
               << predecessors.join(u';');
        session_.Fake->Doc(kView, static_cast<uint32_t>(++docs_), fields);
        return *this;
    }

    /// Reads the documents added into a workflow; every document is selected.
    std::unique_ptr<Workflow> Read(Fields fields = AgentsAndTasks) {
        auto wf = session_.Read(kView, fields == TasksOnly ? QString() : QStringLiteral("Bearbeiter"),
                                fields == AgentsOnly ? QString() : QStringLiteral("Aufgabe"),
                                QStringLiteral("Nr"), QStringLiteral("Vorg"));
        return session_.LastRead ? std::move(wf) : nullptr;
    }

    /// Labels of the documents with these numbers, in this order.
    static Workflow::DocList Docs(std::initializer_list<int> numbers) {
        Workflow::DocList list;
        for (int n : numbers) {
            auto id = std::make_shared<DocIdentifier>();
            id->DocNumber = static_cast<int16_t>(n);
            list.Add(id, QString::number(n));
        }
        return list;
    }

    FakeSession& Session() { return session_; }

  private:
    inline static const QString kView = QStringLiteral("V");
    FakeSession session_;
    int docs_ = 0;
};
