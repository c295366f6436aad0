#include "model/DiffWorkflow.h"

#include "model/ADJList.h"
#include "model/OneTo.h"
#include "model/Workflow.h"

#include <QHash>
#include <cmath>
#include <optional>

namespace {
constexpr qint64 kSecondsPerDay = 86400;

// A date as seconds on a straight time line, at the resolution of its text (whole seconds); none
// for no date. Day values before day zero count their fraction forward from midnight too, so the
// double alone does not order them.
std::optional<qint64> Seconds(double date) {
    if (!std::isfinite(date) || std::fabs(date) > 3.0e6) return std::nullopt;
    const double whole = std::trunc(date);
    const qint64 seconds =
        static_cast<qint64>(whole) * kSecondsPerDay + std::llround(std::fabs(date - whole) * kSecondsPerDay);
    if (seconds == 0) return std::nullopt;
    return seconds;
}

int16_t StepCount(const Workflow& wf, int16_t doc) {
    const DocumentInfo* d = wf.Document(doc);
    return d && d->UpdatedBy ? d->UpdatedBy->NumOfTasks() : int16_t(0);
}
} // namespace

int16_t DiffWorkflow::CompareDocVersions(int16_t a, int16_t docA, int16_t b, int16_t docB) const {
    const DocumentInfo* da = workflow(a).Document(docA);
    const DocumentInfo* db = workflow(b).Document(docB);
    // The stored dates are compared, not their texts, which depend on the text form and lose what
    // does not parse back.
    const std::optional<qint64> ma = Seconds(da->Modified());
    const std::optional<qint64> mb = Seconds(db->Modified());
    if (ma && mb) {
        if (*ma == *mb) return 0;
        return *ma > *mb ? a : b;
    }
    // The step graphs are counted directly: the steps' queries depend on the current mappings.
    const int16_t sa = StepCount(workflow(a), docA);
    const int16_t sb = StepCount(workflow(b), docB);
    if (sa == sb) return 0;
    return sa > sb ? a : b;
}

bool DiffWorkflow::CreateDiffWorkflows() {
    if (!workflows_[0] || !workflows_[1]) {
        failure_ = QStringLiteral("workflow %1 is missing").arg(workflows_[0] ? 2 : 1);
        return false;
    }
    const int16_t a = workflow(2).NumOfDocs() < workflow(1).NumOfDocs() ? 2 : 1;
    const int16_t b = static_cast<int16_t>(3 - a);
    const Workflow& A = workflow(a);
    const Workflow& B = workflow(b);

    QHash<int32_t, int16_t> unmatched; // note ID -> A's document not yet matched
    unmatched.reserve(A.NumOfDocs());
    for (int16_t i : OneTo(A.NumOfDocs())) {
        const int32_t id = A.DocID(i);
        auto known = unmatched.constFind(id);
        if (known != unmatched.constEnd()) {
            failure_ = QStringLiteral("workflow %1 holds the note ID %2 twice (documents %3 and %4)")
                           .arg(a)
                           .arg(id)
                           .arg(known.value())
                           .arg(i);
            return false;
        }
        unmatched.insert(id, i);
    }

    std::vector<int16_t> listA, listB;
    std::vector<bool> matched(static_cast<size_t>(A.NumOfDocs()) + 1, false);
    for (int16_t j : OneTo(B.NumOfDocs())) {
        auto found = unmatched.find(B.DocID(j));
        if (found == unmatched.end()) {
            listB.push_back(j);
            continue;
        }
        const int16_t k = found.value();
        const int16_t newer = CompareDocVersions(a, k, b, j);
        if (newer == a) listA.push_back(k);
        if (newer == b) listB.push_back(j);
        unmatched.erase(found);
        matched[static_cast<size_t>(k)] = true;
    }
    for (int16_t k : OneTo(A.NumOfDocs()))
        if (!matched[static_cast<size_t>(k)]) listA.push_back(k);

    results_[a - 1] = std::move(listA);
    results_[b - 1] = std::move(listB);
    failure_.clear();
    return true;
}
