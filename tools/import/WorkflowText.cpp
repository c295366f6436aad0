/*
 * Renders workflows, their counts and their differences as plain lines of text that depend on the
 * data alone, so two outputs can be compared line by line. Each public function walks the numbered
 * items from 1 upwards, collects lines in a list and joins them at the end. The small helpers fix
 * how a list looks when it is empty or absent, and names pass through one quoting function.
 * Nothing here changes a workflow; the functions need one that has already been read or loaded.
 */
#include "WorkflowText.h"

#include "model/ADJList.h"
#include "model/DateText.h"
#include "model/DiffWorkflow.h"
#include "model/Entity.h"
#include "model/OneTo.h"
#include "model/StringHelpers.h"
#include "model/Workflow.h"

#include <QStringList>
#include <functional>

QString Quoted(const QString& text) {
    // Backslashes and quotes first, so an escape of the shown text cannot be taken for the name's own.
    QString quoted = text;
    // The backslash is doubled before the quote gets its own: in the other order the backslash put
    // before a quote would be doubled as well. The name a"b comes out as "a\"b".
    if (quoted.contains(u'\\') || quoted.contains(u'"'))
        quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + DisplayText(quoted) + u'"';
}

namespace {
// An empty list gives "-" rather than nothing, so "from - to 2 3" still has a word in each place:
// a vertex without predecessors and with successors 2 and 3.
QString Numbers(const QVector<int16_t>& numbers) {
    if (numbers.isEmpty()) return QStringLiteral("-");
    QStringList parts;
    for (int16_t n : numbers)
        parts << QString::number(n);
    return parts.join(u' ');
}

// "documents 3: 1 4 7" for one item of a document index.
QString Documents(int16_t count, const std::function<int16_t(int16_t)>& doc) {
    // The numbers are fetched through the callback with k from 1 to count, so one function serves
    // agents, tasks and worksteps. A count of 0 gives "documents 0: -".
    QStringList parts;
    for (int16_t k : OneTo(count))
        parts << QString::number(doc(k));
    return QStringLiteral("documents %1: %2")
        .arg(count)
        .arg(parts.isEmpty() ? QStringLiteral("-") : parts.join(u' '));
}

// Two cases are kept apart: a null pointer means there is no list and prints "none", while a list
// without items prints "-".
QString ItemList(const std::shared_ptr<Collection<int16_t>>& items) {
    if (!items) return QStringLiteral("none");
    QStringList parts;
    for (int16_t n : *items)
        parts << QString::number(n);
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(u' ');
}

// The numbers are those `OpenWorkflow` puts in its result. The last branch takes whatever is
// neither 1 nor 2, so the text fits only a workflow that has a mode.
QString ModeText(int16_t mode) {
    switch (mode) {
    case 1:
        return QStringLiteral("1 (agents)");
    case 2:
        return QStringLiteral("2 (tasks)");
    default:
        return QStringLiteral("3 (agents and tasks)");
    }
}
} // namespace

QString WorkflowText(const Workflow& wf) {
    QStringList lines;
    lines << QStringLiteral("workflow %1").arg(Quoted(wf.DBTitle));
    lines << QStringLiteral("  mode %1").arg(ModeText(wf.Mode()));
    lines << QStringLiteral("  agent filter %1").arg(wf.AgentFilter());
    lines << QStringLiteral("  documents %1").arg(wf.NumOfDocs());
    lines << QStringLiteral("  max steps %1").arg(wf.MaxNumOfSteps());
    lines << QStringLiteral("  last update %1").arg(Quoted(DateToText(wf.LastUpdate())));

    // Without a map of full names the whole section is left out, heading included. With one, each
    // line leads from the original name to the name the map gives for it.
    if (auto full = wf.mapAvailableAgents()) {
        lines << QStringLiteral("full agent names %1").arg(full->NumOfAgents());
        for (int16_t k : OneTo(full->NumOfAgents()))
            lines << QStringLiteral("  %1 %2 -> %3")
                         .arg(k)
                         .arg(Quoted(full->GetOriginalName(k)), Quoted(full->GetAgentName(k)));
    }
    for (const Entity entity : {Entity::Agent, Entity::Task, Entity::AgentTask}) {
        // A kind without names gets no heading at all, so a workflow of tasks alone shows no
        // "agents 0" line.
        if (!entity.HasNames(wf)) continue;
        QString head = QStringLiteral("%1 %2")
                           .arg(QLatin1String(entity.Pick("agents", "tasks", "worksteps")))
                           .arg(entity.NumOfNames(wf));
        // The combinations are never chosen from: no lists of their own.
        if (entity != Entity::AgentTask) {
            // Gives a heading such as "agents 3 (available 1 2 3; selected none)".
            const bool agents = entity == Entity::Agent;
            head += QStringLiteral(" (available %1; selected %2)")
                        .arg(ItemList(agents ? wf.AvailableAgents() : wf.AvailableTasks()),
                             ItemList(agents ? wf.SelectedAgents() : wf.SelectedTasks()));
        }
        lines << head;
        // Name and document list go into one `arg` call with two arguments, which replaces both
        // places in a single pass. With two calls in a row, a name that contains "%4" would
        // swallow the document list.
        for (int16_t i : OneTo(entity.NumOfNames(wf)))
            lines << QStringLiteral("  %1 icon %2 %3 %4")
                         .arg(i)
                         .arg(entity.GetIconNumber(wf, i))
                         .arg(Quoted(entity.GetName(wf, i)),
                              Documents(entity.NumOfDocsUpdatedBy(wf, i),
                                        [&](int16_t k) { return entity.UpdatedByDoc(wf, i, k); }));
    }

    for (int16_t d : OneTo(wf.NumOfDocs())) {
        const DocumentInfo* doc = wf.Document(d);
        lines << QStringLiteral("document %1 note %2 %3")
                     .arg(d)
                     .arg(doc->ID)
                     .arg(doc->Selected ? "selected" : "unselected");
        lines << QStringLiteral("  type %1 job %2").arg(Quoted(doc->WFType), Quoted(doc->WFJob));
        lines << QStringLiteral("  created %1 modified %2")
                     .arg(Quoted(wf.DocCreated(d)), Quoted(wf.DocModified(d)));
        const ADJList* graph = doc->UpdatedBy.get();
        // A document may have no step graph. It then counts 0 vertices, and the loop below, the
        // only place that uses the pointer, does not run.
        const int16_t vertices = graph ? graph->NumOfTasks() : int16_t(0);
        lines << QStringLiteral("  steps %1").arg(vertices);
        // Fetched once per document and kept for the whole loop, since the loop takes references
        // to its items. The same number v picks the step information here and the vertex in the
        // graph, so both must count alike from 1.
        const auto infos = wf.AllTaskInfosOf(d);
        for (int16_t v : OneTo(vertices)) {
            const TaskInfo& info = *infos.Item(v);
            const ADJVertex* vertex = graph->GetADJVertex(v);
            lines << QStringLiteral("  %1 %2 level %3 agent %4 task %5 workstep %6 from %7 to %8")
                         .arg(v)
                         .arg(info.ID)
                         .arg(info.WorkStep)
                         .arg(info.AgentNumber)
                         .arg(info.TaskNumber)
                         .arg(info.AgentTaskNumber)
                         .arg(Numbers(vertex->Predecessors()), Numbers(vertex->Successors()));
        }
    }
    // `join` puts line breaks only between the lines; the last one is added so that the output
    // ends with a complete line.
    return lines.join(u'\n') + u'\n';
}

QString SummaryText(const Workflow& wf) {
    // The sum runs over all documents and needs more room than the 16-bit numbers used for a
    // single one: 1000 documents of 40 steps make 40000, above the limit of 32767.
    long steps = 0;
    for (int16_t d : OneTo(wf.NumOfDocs()))
        if (const DocumentInfo* doc = wf.Document(d); doc->UpdatedBy) steps += doc->UpdatedBy->NumOfTasks();
    return QStringLiteral("documents %1\nsteps %2\nagents %3\ntasks %4\nworksteps %5\n")
        .arg(wf.NumOfDocs())
        .arg(steps)
        .arg(Entity(Entity::Agent).NumOfNames(wf))
        .arg(Entity(Entity::Task).NumOfNames(wf))
        .arg(Entity(Entity::AgentTask).NumOfNames(wf));
}

QString DiffText(const Workflow& workflow1, const Workflow& workflow2, const DiffWorkflow& diff) {
    QStringList lines;
    // The two arrays run in parallel: the numbers in a result are document numbers of the workflow
    // at the same index. The difference must therefore have been computed from these two
    // workflows, in this order, before the call, as `Print` does; otherwise the numbers would be
    // looked up in the wrong workflow.
    const Workflow* workflows[2] = {&workflow1, &workflow2};
    const std::vector<int16_t>* results[2] = {&diff.DiffWorkflow1(), &diff.DiffWorkflow2()};
    for (int w = 0; w < 2; ++w) {
        const Workflow& wf = *workflows[w];
        const std::vector<int16_t>& docs = *results[w];
        lines << QStringLiteral("difference of workflow %1 %2: %3 of %4 documents")
                     .arg(w + 1)
                     .arg(Quoted(wf.DBTitle))
                     .arg(docs.size())
                     .arg(wf.NumOfDocs());
        // Follows the order of the result without sorting. A workflow with no documents in the
        // result still gets its heading, with "0 of" its document count.
        for (int16_t d : docs) {
            const DocumentInfo* doc = wf.Document(d);
            // The label is built from type, job and creation date alone and is asked for its
            // title, so the text is composed in one place instead of here.
            DocIdentifier label;
            label.DocType = wf.DocType(d);
            label.DocJob = wf.DocJob(d);
            label.DocCreated = wf.DocCreated(d);
            lines << QStringLiteral("  document %1 note %2 modified %3 steps %4 %5")
                         .arg(d)
                         .arg(doc->ID)
                         .arg(Quoted(wf.DocModified(d)))
                         .arg(doc->UpdatedBy ? doc->UpdatedBy->NumOfTasks() : 0)
                         .arg(Quoted(label.Title()));
        }
    }
    return lines.join(u'\n') + u'\n';
}
