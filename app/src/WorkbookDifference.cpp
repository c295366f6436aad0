/*
 * Compares the workflows in slots 1 and 2 of the workbook and holds the result in `diff_`, which
 * both entry points share. `CalcDiffWorkflow` compares anew on every call and reports to the host,
 * while `GetDiffDocuments` compares only when no result is held and then turns one side's document
 * numbers into a list.
 */
#include "app/WorkbookDifference.h"

#include "app/Workbook.h"
#include "windows/BusyCursor.h"
#include "windows/CommandBoundary.h"

#include "model/DocIdentifier.h"

bool WorkbookDifference::CalcDiffWorkflow() {
    QString failure;
    const bool done = compute(failure);
    if (!done && !failure.isEmpty()) TraceFailure(QStringLiteral("Workbook: differences"), failure);
    // The host is told of failures too: `diff_` is then null, and an empty `failure` means that a
    // slot was not filled.
    if (host_) host_->DiffCalculated(diff_.get(), failure);
    return done;
}

bool WorkbookDifference::compute(QString& failure) {
    if (!workbook_.SlotFilled(1) || !workbook_.SlotFilled(2)) {
        diff_.reset();
        return false;
    }
    BusyCursor busy;
    // Built in a local, so `diff_` never holds a half-made comparison; a failed one also drops the
    // earlier result.
    auto diff = std::make_unique<DiffWorkflow>();
    diff->SetWorkflow1(workbook_.TheWorkflow(1));
    diff->SetWorkflow2(workbook_.TheWorkflow(2));
    if (!diff->CreateDiffWorkflows()) {
        failure = diff->Failure();
        diff_.reset();
        return false;
    }
    diff_ = std::move(diff);
    return true;
}

std::optional<Workflow::DocList> WorkbookDifference::GetDiffDocuments(int16_t n) {
    QString failure;
    if (!diff_ && !compute(failure) && !failure.isEmpty())
        TraceFailure(QStringLiteral("Workbook: differences"), failure);
    Workflow* workflow = workbook_.TheWorkflow(n);
    if (!diff_ || !workflow) return std::nullopt;
    const std::vector<int16_t>& numbers = n == 1 ? diff_->DiffWorkflow1() : diff_->DiffWorkflow2();
    Workflow::DocList documents;
    for (int16_t d : numbers) {
        // The selection is read at each call, so a held comparison can yield a different list
        // later.
        if (!workflow->DocSelected(d)) continue;
        auto id = std::make_shared<DocIdentifier>();
        id->DocType = workflow->DocType(d);
        id->DocJob = workflow->DocJob(d);
        id->DocNumber = d;
        id->DocCreated = workflow->DocCreated(d);
        documents.Add(id, QString::number(d));
    }
    return documents;
}
