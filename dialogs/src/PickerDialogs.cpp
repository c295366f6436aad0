/*
 * Runs the modal forms that pick agents, tasks, documents or spacing values and hands back the
 * user's choice. Except for the document picker, a call first refuses unusable input with nullopt,
 * before a form exists. The form is then built on the stack inside the RunDialog callback, loaded,
 * filled, run with exec and read before it is destroyed. Callers have to treat nullopt as "keep
 * what you have", which differs from an engaged but empty list. Nothing is kept between calls.
 */
#include "dialogs/ProgramDialogs.h"

#include "dialogs/DistanceCircleForm.h"
#include "dialogs/DistanceClusterForm.h"
#include "dialogs/SelectDocumentsForm.h"
#include "dialogs/SelectItemsForm.h"

#include "windows/CommandBoundary.h"

#include "model/Codes.h"
#include "model/Entity.h"

namespace {
// The range is the non-negative half of int16_t, so the casts to int16_t further down keep the
// value. 32767 passes; 32768 is refused, as the cast would turn it into -32768.
bool IsDistance(int value) {
    return value >= 0 && value <= 32767;
}

// Shared path of the agent and task pickers. OK with nothing chosen returns an engaged, empty
// list; a cancel returns nullopt, so callers can tell "none" from "no change".
std::optional<Workflow::ItemList> RunPicker(SelectItemsForm::Kind kind, const Workflow& workflow,
                                            Entity entity, const Workflow::ItemListPtr& available,
                                            const Workflow::ItemListPtr& selected, QWidget* parent,
                                            Prompt& prompt) {
    // A workflow read without that field has nothing to choose from.
    if (!entity.HasNames(workflow) || !available) return std::nullopt;
    return RunDialog(
        &prompt, QStringLiteral("SelectItemsForm"), std::optional<Workflow::ItemList>(),
        [&]() -> std::optional<Workflow::ItemList> {
            SelectItemsForm form(kind, parent, prompt);
            form.Load();
            // The names are taken while the lists are filled, before the dialog runs.
            form.SetNames([&workflow, entity](int16_t number) { return entity.GetName(workflow, number); });
            // Must come before SetSelected: it clears the choice, and SetSelected drops every
            // number that is not among the available ones.
            form.SetAvailable(*available);
            // A null selection still goes in as an empty list. Without this call the form has no
            // choice to add to, and even OK would return nullopt.
            form.SetSelected(selected ? *selected : Workflow::ItemList());
            form.exec();
            // The result of exec is not needed, because Selected gives nullopt unless OK was
            // pressed.
            return form.Selected();
        });
}
} // namespace

std::optional<Workflow::ItemList> ProgramDialogs::SelectAgents(const Workflow& workflow) {
    return RunPicker(SelectItemsForm::Kind::Agents, workflow, Entity::Agent, workflow.AvailableAgents(),
                     workflow.SelectedAgents(), Parent(), Messages());
}

std::optional<Workflow::ItemList> ProgramDialogs::SelectTasks(const Workflow& workflow) {
    return RunPicker(SelectItemsForm::Kind::Tasks, workflow, Entity::Task, workflow.AvailableTasks(),
                     workflow.SelectedTasks(), Parent(), Messages());
}

std::optional<Workflow::DocList> ProgramDialogs::SelectDocuments(const Workflow::DocList& available) {
    return RunDialog(&Messages(), QStringLiteral("SelectDocumentsForm"), std::optional<Workflow::DocList>(),
                     [&]() -> std::optional<Workflow::DocList> {
                         SelectDocumentsForm form(Parent(), Messages());
                         form.Load();
                         // The form starts in mark mode, where its OK sets no result and its
                         // Cancel does nothing, so the mode has to change before exec.
                         form.SetMode(DocListModeSelect);
                         // The form copies the list behind this pointer and keeps no hold on the
                         // caller's list.
                         form.SetAvailableDocuments(&available);
                         form.exec();
                         // OK closes the form only once something is chosen, so a returned list
                         // holds at least one document.
                         if (form.Result() != DialogResultOK || !form.SelectedDocuments())
                             return std::nullopt;
                         // Copied out by value, since the form is destroyed when the callback
                         // returns.
                         return *form.SelectedDocuments();
                     });
}

std::optional<int> ProgramDialogs::CircleDistance(int minimum, int current, int maximum) {
    // Distances are 16-bit twips; bounds the slider cannot stand for change nothing.
    if (!IsDistance(minimum) || !IsDistance(current) || !IsDistance(maximum) || minimum >= maximum)
        return std::nullopt;
    return RunDialog(&Messages(), QStringLiteral("DistanceCircleForm"), std::optional<int>(),
                     [&]() -> std::optional<int> {
                         DistanceCircleForm form(Parent(), Messages());
                         form.Load();
                         form.SetMinDist(static_cast<int16_t>(minimum));
                         form.SetDefaultDist(static_cast<int16_t>(current));
                         form.SetMaxDist(static_cast<int16_t>(maximum));
                         if (form.exec() != QDialog::Accepted) return std::nullopt;
                         return form.Distance();
                     });
}

std::optional<ClusterDistance> ProgramDialogs::MatrixDistance(ClusterDistance current) {
    // One value out of range refuses all four, so the caller never gets a partly changed set.
    if (!IsDistance(current.Left) || !IsDistance(current.Top) || !IsDistance(current.MinLeft) ||
        !IsDistance(current.MinTop))
        return std::nullopt;
    return RunDialog(&Messages(), QStringLiteral("DistanceClusterForm"), std::optional<ClusterDistance>(),
                     [&]() -> std::optional<ClusterDistance> {
                         DistanceClusterForm form(Parent(), Messages());
                         form.Load();
                         form.SetDefault(DistanceClusterForm::Left, static_cast<int16_t>(current.Left));
                         form.SetDefault(DistanceClusterForm::Top, static_cast<int16_t>(current.Top));
                         form.SetDefault(DistanceClusterForm::MinLeft, static_cast<int16_t>(current.MinLeft));
                         form.SetDefault(DistanceClusterForm::MinTop, static_cast<int16_t>(current.MinTop));
                         form.exec();
                         // Here the form's own cancel flag decides, not the return value of exec
                         // as in CircleDistance.
                         if (form.CloseCancel()) return std::nullopt;
                         // The values are matched by position, so their order has to follow the
                         // order ClusterDistance expects.
                         return ClusterDistance{form.Result(DistanceClusterForm::Left),
                                                form.Result(DistanceClusterForm::Top),
                                                form.Result(DistanceClusterForm::MinLeft),
                                                form.Result(DistanceClusterForm::MinTop)};
                     });
}
