#pragma once

#include "model/Codes.h"
#include "model/StepInfo.h"

#include <QString>
#include <cstdint>
#include <optional>

class Workflow;
template <typename T> class Collection;

/// The main window's image lists: a plain and a marked one per entity; `Program` names a program icon
/// by its id (3601 the moving icon).
enum class ImageList : uint8_t { None, Agent, Task, AgentTask, MarkAgent, MarkTask, MarkAgentTask, Program };

/// What the items of a view are: agents, tasks or agent-task combinations. Views, menus and files
/// carry it as a view mode code; in between it is this value, which answers for its items: their
/// mapping (count, names, icon numbers), their documents, the item of a step, their image lists and
/// the texts that differ by entity.
///
/// A plain value with inline switches: a walk over many steps takes the entity once and asks it per
/// step at the cost of the switch.
class Entity {
  public:
    enum Kind : uint8_t { Agent, Task, AgentTask };

    constexpr Entity(Kind kind) : kind_(kind) {}

    /// `ViewModeAgent` and `ViewModeTask`; any other code stands for the combinations.
    static constexpr Entity OfViewMode(int16_t mode) {
        return mode == ViewModeAgent ? Agent : mode == ViewModeTask ? Task : AgentTask;
    }
    constexpr int16_t ViewMode() const {
        return Pick<int16_t>(ViewModeAgent, ViewModeTask, ViewModeAgentTask);
    }
    /// 0, 1, 2 for agents, tasks, combinations: the column of tables with one column per entity.
    constexpr int Index() const { return kind_; }
    /// Tasks for agents and agents for tasks: what the steps of an item name beside it. The
    /// combinations name both; they are their own other.
    constexpr Entity Other() const { return Pick(Task, Agent, AgentTask); }
    constexpr bool operator==(const Entity&) const = default;

    /// One of three values, given in the order agents, tasks, combinations: the text ids, names
    /// and settings that differ by entity.
    template <typename T> constexpr T Pick(T agent, T task, T agentTask) const {
        switch (kind_) {
        case Agent:
            return agent;
        case Task:
            return task;
        case AgentTask:
            break;
        }
        return agentTask;
    }

    /// The item of a step: its agent, task or combination number (0 for none).
    constexpr int16_t ItemOf(const StepInfo& step) const { return step.*kItemFields[kind_]; }

    /// The image list of the items' icons, plain or marked.
    constexpr ImageList Images(bool marked) const {
        return marked ? Pick(ImageList::MarkAgent, ImageList::MarkTask, ImageList::MarkAgentTask)
                      : Pick(ImageList::Agent, ImageList::Task, ImageList::AgentTask);
    }
    /// The program resource id of the first icon of the items' image list, plain or marked; the list's
    /// icons follow it one by one.
    constexpr int IconResource(bool marked) const {
        return marked ? Pick(3201, 3301, 3501) : Pick(3001, 3101, 3401);
    }
    /// The entity whose icons an image list holds; none for `None` and `Program`.
    static constexpr std::optional<Entity> OfImages(ImageList list) {
        switch (list) {
        case ImageList::Agent:
        case ImageList::MarkAgent:
            return Agent;
        case ImageList::Task:
        case ImageList::MarkTask:
            return Task;
        case ImageList::AgentTask:
        case ImageList::MarkAgentTask:
            return AgentTask;
        case ImageList::None:
        case ImageList::Program:
            break;
        }
        return std::nullopt;
    }
    /// Whether an image list holds the marked icons of an entity.
    static constexpr bool Marked(ImageList list) {
        return list == ImageList::MarkAgent || list == ImageList::MarkTask ||
               list == ImageList::MarkAgentTask;
    }
    /// "agent", "task" or "agenttask": the entity in text dumps.
    constexpr const char* Key() const { return Pick<const char*>("agent", "task", "agenttask"); }

    // The workflow's mapping of the items. Without the mapping (a workflow read without that
    // field) there are no items: no names, count 0, icon 0, "".
    bool HasNames(const Workflow& wf) const;
    int16_t NumOfNames(const Workflow& wf) const;
    /// "" outside 1..NumOfNames.
    QString GetName(const Workflow& wf, int16_t item) const;
    /// A name of this kind's items as a caption shows it: through `DisplayText`; a combination keeps
    /// its agent and task on lines of their own.
    QString ShownName(const QString& name) const;
    /// 0 outside 1..NumOfNames.
    int16_t GetIconNumber(const Workflow& wf, int16_t item) const;
    /// The items that occur, in the workflow's order (a copy); empty without the mapping.
    Collection<int16_t> AvailableItems(const Workflow& wf) const;

    // The documents each item occurs in.
    /// 0 when the item has no entry.
    int16_t NumOfDocsUpdatedBy(const Workflow& wf, int16_t item) const;
    /// The document at a 1-based position of the item's list; 0 when there is none.
    int16_t UpdatedByDoc(const Workflow& wf, int16_t item, int16_t position) const;
    /// Whether the document is listed for the item (the document comes first, as in the workflow).
    bool IsDocUpdatedBy(const Workflow& wf, int16_t doc, int16_t item) const;

  private:
    // A field by the entity rather than a switch per step: a walk takes the field once and reads it
    // as fast as a walk written for that field.
    static constexpr int16_t StepInfo::*kItemFields[] = {&StepInfo::AgentNumber, &StepInfo::TaskNumber,
                                                         &StepInfo::AgentTaskNumber};

    Kind kind_;
};
