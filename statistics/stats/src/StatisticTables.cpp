/*
 * Counts the steps and hand-overs of the documents to evaluate and lays the counts out as tables.
 * `Make` picks the builder for a statistic. The workstep and hand-over builders walk the documents
 * themselves through `WalkSteps`, while the overviews and single-item tables work from the counts
 * of `CountAgentTaskSteps`. `ItemOrder` gives items their places in order of first appearance, and
 * those places become rows and columns. Counting comes first, then `Check` compares the size with
 * the room, and only then are cells written; a table too large comes back empty with the size it
 * would need.
 */
#include "stats/StatisticTables.h"

#include "model/ProgramTexts.h"

#include "model/ADJList.h"
#include "model/DocumentInfo.h"

#include <algorithm>

namespace StatisticTables {
namespace {
constexpr int kTextMatrixFrom = 7751; // the rows of a hand-over matrix: where a step comes from
constexpr int kTextMatrixTo = 7752;   // its columns: where it goes

// The casts through `uint16_t` keep a negative number's sign bits out of the other half. The pair
// 3 and 5 gives 3 * 65536 + 5 = 196613, which `PairCounter::ForEach` takes apart again.
uint32_t PairKey(int16_t from, int16_t to) {
    return uint32_t(uint16_t(from)) << 16 | uint16_t(to);
}

// Calls `visit(step, successors, steps)` for every step of every document to evaluate. A listed
// document that the workflow does not select (a list made before a filter) is passed over.
template <typename Visit>
void WalkSteps(const Workflow& workflow, const Workflow::DocList& documents, Visit&& visit) {
    std::vector<StepInfo> steps;
    for (const auto& id : documents) {
        if (!id || !workflow.DocSelected(id->DocNumber)) continue;
        workflow.AllStepsOf(id->DocNumber, steps);
        if (steps.empty()) continue;
        const ADJList& graph = *workflow.Document(id->DocNumber)->UpdatedBy;
        for (const StepInfo& step : steps)
            visit(step, graph.Vertex(step.Vertex).SuccessorList(), steps);
    }
}

// Items in order of first appearance, with their 0-based places.
class ItemOrder {
  public:
    // The item's place, giving it the next one when new.
    size_t Add(int16_t item) {
        // Item numbers index `place_` directly, so they must not be negative; the callers drop
        // numbers below 1 first. Adding 7, 3, 7 returns 0, 1, 0 and leaves `Items()` as 7, 3.
        const auto at = static_cast<size_t>(item);
        if (at >= place_.size()) place_.resize(at + 1, kNone);
        if (place_[at] == kNone) {
            place_[at] = items_.size();
            items_.push_back(item);
        }
        return place_[at];
    }
    const std::vector<int16_t>& Items() const { return items_; }
    size_t Size() const { return items_.size(); }

  private:
    static constexpr size_t kNone = size_t(-1);
    std::vector<size_t> place_;
    std::vector<int16_t> items_;
};

// Counts per pair of items. Pairs of items numbered up to `names` are counted in one block, which
// a matrix of a thousand combinations needs rather than a million map entries; others in a map.
class PairCounter {
  public:
    explicit PairCounter(int names) {
        // One more than `names`, because items are numbered from 1 and row and column 0 stay
        // unused. 1000 names make 1001 * 1001 = 1002001 cells, and the pair (2, 3) is cell 2 *
        // 1001 + 3 = 2005.
        const auto side = static_cast<size_t>(std::max(names, 0)) + 1;
        // True up to a side of 2048, thus 2047 names. Beyond that `side_` stays 0 and each pair
        // goes to the map.
        if (side * side <= kDenseCells) {
            side_ = side;
            dense_.assign(side * side, 0);
        }
    }
    void Add(int16_t from, int16_t to) {
        if (size_t(from) < side_ && size_t(to) < side_)
            ++dense_[size_t(from) * side_ + size_t(to)];
        else
            ++sparse_[PairKey(from, to)];
    }
    // Calls `visit(from, to, count)` for every pair counted.
    template <typename Visit> void ForEach(Visit&& visit) const {
        for (size_t i = 0; i < dense_.size(); ++i)
            if (dense_[i] != 0) visit(int16_t(i / side_), int16_t(i % side_), dense_[i]);
        for (const auto& [key, count] : sparse_)
            visit(int16_t(key >> 16), int16_t(key & 0xFFFF), count);
    }

  private:
    static constexpr size_t kDenseCells = size_t(1) << 22; // 32 MB of counts
    size_t side_ = 0;
    std::vector<int64_t> dense_;
    std::unordered_map<uint32_t, int64_t> sparse_;
};

// Appends counts by place to the row: `counts` (place, count) ascending, zero between them, up to
// `places` cells. A matrix of thousands of items is mostly zeros: they go in as stretches.
void CountRow(StatisticTable& t, const std::vector<std::pair<int, int64_t>>& counts, int places) {
    // `at` is the next place to fill. With 6 places, the counts (1, 4) and (3, 2) are written as
    // one zero, 4, one zero, 2 and two zeros.
    int at = 0;
    for (const auto& [place, count] : counts) {
        if (place > at) t.Count(0, place - at);
        t.Count(count);
        at = place + 1;
    }
    if (places > at) t.Count(0, places - at);
}

// The size a table needs, checked against the room before a cell is written.
bool Check(Result& r, int64_t rows, int64_t columns, Room room) {
    // The sizes arrive as 64-bit numbers, so adding the label row or columns cannot overflow. The
    // copies in the result are capped at the largest 32-bit value, while the comparison uses the
    // full ones.
    r.Rows = static_cast<int>(std::min<int64_t>(rows, INT32_MAX));
    r.Columns = static_cast<int>(std::min<int64_t>(columns, INT32_MAX));
    r.Fits = rows <= room.Rows && columns <= room.Columns;
    return r.Fits;
}

QString LevelLabel(const QString& label, int level) {
    return label + u' ' + QString::number(level);
}
} // namespace

QString MatrixCorner() {
    // One line: a line feed in a cell is escaped wherever a sheet shows it as a name.
    return ResString(kTextMatrixFrom) + QStringLiteral(" / ") + ResString(kTextMatrixTo);
}

QString FlattenName(const QString& text) {
    if (!text.contains(u'\r')) return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'\r') {
            result += text.at(i);
            continue;
        }
        result += u' ';
        if (i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
    }
    return result;
}

QString NameOf(const Workflow& workflow, Entity entity, int16_t number) {
    const QString name = entity.GetName(workflow, number);
    // Combinations are flattened because `StatisticTable::Cell` would turn their CRs into blanks
    // but leave the LFs after them in the cell.
    return entity == Entity::AgentTask ? FlattenName(name) : name;
}

bool HasNames(const Workflow& workflow, StatisticKind kind) {
    switch (kind) {
    // These statistics read agents and tasks alike, while `EntityOf` names only one of the two, so
    // both maps are asked for here.
    case StatisticKind::SingleAgentOverview:
    case StatisticKind::SingleTaskOverview:
    case StatisticKind::SingleOneAgent:
    case StatisticKind::SingleOneTask:
        return workflow.mapAgents && workflow.mapTasks;
    default:
        break;
    }
    return EntityOf(kind).HasNames(workflow);
}

Result Workstep(const Workflow& workflow, const Workflow::DocList& documents, Entity entity,
                const StatisticSettings& settings, Room room) {
    const bool agents = entity == Entity::Agent;
    ItemOrder order;
    std::vector<std::vector<int64_t>> levels; // per place, index level - 1
    std::vector<int64_t> last;                // per place
    int highest = 0;
    WalkSteps(workflow, documents, [&](const StepInfo& step, const VertexList& successors, const auto&) {
        const int16_t item = entity.ItemOf(step);
        if (item <= 0) return;
        // The item is placed before its level is looked at, so one whose steps all lack a level
        // still gets a row, with zeros in the level columns.
        const size_t place = order.Add(item);
        // Places are handed out one after another, so a place equal to the size means a new item,
        // and `levels` and `last` stay as long as `order`.
        if (place == levels.size()) {
            levels.emplace_back();
            last.push_back(0);
        }
        if (step.WorkStep > 0) {
            highest = std::max<int>(highest, step.WorkStep);
            std::vector<int64_t>& counts = levels[place];
            if (counts.size() < size_t(step.WorkStep)) counts.resize(size_t(step.WorkStep), 0);
            ++counts[size_t(step.WorkStep - 1)];
        }
        // This does not depend on the level: a step without successors ends a path even when it
        // has none. It is counted for all entities but written for agents only.
        if (successors.empty()) ++last[place];
    });

    const int n = static_cast<int>(order.Size());
    Result r;
    // The columns are the name, the levels and, for agents, the last-agent column; the one extra
    // row holds the headings.
    if (!Check(r, int64_t(n) + 1, int64_t(highest) + (agents ? 2 : 1), room)) return r;
    StatisticTable& t = r.Table;
    // A row of agent-task combinations names both, the agent first.
    t.Cell(agents                        ? settings.Agent
           : entity == Entity::AgentTask ? settings.Agent + QStringLiteral(" / ") + settings.Task
                                         : settings.Task);
    for (int level = 1; level <= highest; ++level)
        t.Cell(LevelLabel(settings.Workstep, level));
    if (agents) t.Cell(settings.LastAgent);
    for (size_t place = 0; place < order.Size(); ++place) {
        t.NewRow();
        t.Cell(NameOf(workflow, entity, order.Items()[place]));
        const std::vector<int64_t>& counts = levels[place];
        for (int level = 1; level <= highest; ++level)
            t.Count(size_t(level) <= counts.size() ? counts[size_t(level - 1)] : 0);
        if (agents) t.Count(last[place]);
    }
    // With 4 agents and 3 levels the item chart takes 5 rows by 4 columns and the step chart 5 by
    // 5, the last-agent column included.
    const StatisticTable::Extent items{n + 1, highest + 1};
    t.Charts = {items, agents ? StatisticTable::Extent{n + 1, highest + 2} : items};
    return r;
}

int64_t AgentTaskSteps::StepsOf(int16_t agent, int16_t task) const {
    auto it = Steps.find(PairKey(agent, task));
    return it == Steps.end() ? 0 : it->second;
}

AgentTaskSteps CountAgentTaskSteps(const Workflow& workflow, const Workflow::DocList& documents) {
    AgentTaskSteps result;
    ItemOrder agents, tasks;
    WalkSteps(workflow, documents, [&](const StepInfo& step, const VertexList&, const auto&) {
        // A step counts only with both an agent and a task, so each item listed has at least one
        // step and no row or column of the overview is all zeros.
        if (step.AgentNumber <= 0 || step.TaskNumber <= 0) return;
        agents.Add(step.AgentNumber);
        tasks.Add(step.TaskNumber);
        ++result.Steps[PairKey(step.AgentNumber, step.TaskNumber)];
    });
    result.Agents = agents.Items();
    result.Tasks = tasks.Items();
    return result;
}

Result Overview(const Workflow& workflow, const AgentTaskSteps& steps, const QString& agentLabel, Room room) {
    const int agents = static_cast<int>(steps.Agents.size());
    const int tasks = static_cast<int>(steps.Tasks.size());
    Result r;
    if (!Check(r, int64_t(agents) + 1, int64_t(tasks) + 1, room)) return r;
    StatisticTable& t = r.Table;
    t.Cell(agentLabel);
    for (int16_t task : steps.Tasks)
        t.Cell(NameOf(workflow, Entity::Task, task));
    for (int16_t agent : steps.Agents) {
        t.NewRow();
        t.Cell(NameOf(workflow, Entity::Agent, agent));
        for (int16_t task : steps.Tasks)
            t.Count(steps.StepsOf(agent, task));
    }
    const StatisticTable::Extent all{agents + 1, tasks + 1};
    t.Charts = {all, all};
    return r;
}

QStringList NamesOf(const Workflow& workflow, Entity entity, const std::vector<int16_t>& items) {
    QStringList names;
    names.reserve(qsizetype(items.size()));
    // The names stay parallel to `items`, equal names included, since the picker answers with a
    // position and not with a name.
    for (int16_t item : items)
        names.append(NameOf(workflow, entity, item));
    return names;
}

namespace {
// The chosen item's row: the label and the other items it has steps with, then its name and the
// counts. `pair` gives the count of the chosen item with another one.
template <typename Pair>
Result SingleOne(const Workflow& workflow, int16_t chosen, Entity chosenKind,
                 const std::vector<int16_t>& others, const QString& label, Room room, Pair&& pair) {
    std::vector<int16_t> shown;
    // Others without a step shared with the chosen item are dropped here, so the row holds no
    // zeros and its width depends on the choice.
    for (int16_t other : others)
        if (pair(chosen, other) > 0) shown.push_back(other);
    const int k = static_cast<int>(shown.size());
    Result r;
    if (!Check(r, 2, int64_t(k) + 1, room)) return r;
    StatisticTable& t = r.Table;
    t.Cell(label);
    for (int16_t other : shown)
        t.Cell(NameOf(workflow, chosenKind.Other(), other));
    t.NewRow();
    t.Cell(NameOf(workflow, chosenKind, chosen));
    for (int16_t other : shown)
        t.Count(pair(chosen, other));
    t.Charts = {{2, k + 1}, {2, k + 1}};
    return r;
}
} // namespace

Result SingleOneAgent(const Workflow& workflow, const AgentTaskSteps& steps, int position,
                      const QString& agentLabel, Room room) {
    if (position < 1 || size_t(position) > steps.Agents.size()) return {};
    return SingleOne(workflow, steps.Agents[size_t(position - 1)], Entity::Agent, steps.Tasks, agentLabel,
                     room, [&steps](int16_t agent, int16_t task) { return steps.StepsOf(agent, task); });
}

Result SingleOneTask(const Workflow& workflow, const AgentTaskSteps& steps, int position,
                     const QString& taskLabel, Room room) {
    if (position < 1 || size_t(position) > steps.Tasks.size()) return {};
    // `SingleOne` passes the chosen item first, here the task, but `StepsOf` takes the agent
    // first, so the lambda swaps them.
    return SingleOne(workflow, steps.Tasks[size_t(position - 1)], Entity::Task, steps.Agents, taskLabel, room,
                     [&steps](int16_t task, int16_t agent) { return steps.StepsOf(agent, task); });
}

Result OneVersusOther(const Workflow& workflow, const Workflow::DocList& documents, Entity entity,
                      Room room) {
    ItemOrder order;
    PairCounter handOvers(entity.NumOfNames(workflow));
    WalkSteps(workflow, documents,
              [&](const StepInfo& step, const VertexList& successors, const std::vector<StepInfo>& steps) {
                  const int16_t from = entity.ItemOf(step);
                  if (from <= 0) return;
                  // Only the giving item is placed here. The receiving step belongs to the same
                  // document and is visited by the walk too, so its item gets its place there and
                  // the order stays that of the walk.
                  order.Add(from);
                  for (int16_t vertex : successors) {
                      // Successors are vertex numbers from 1, and the step of vertex v is taken
                      // from index v - 1; numbers outside the list are passed over.
                      if (vertex < 1 || size_t(vertex) > steps.size()) continue;
                      const int16_t to = entity.ItemOf(steps[size_t(vertex - 1)]);
                      if (to > 0) handOvers.Add(from, to);
                  }
              });
    const int n = static_cast<int>(order.Size());
    Result r;
    if (!Check(r, int64_t(n) + 1, int64_t(n) + 1, room)) return r;
    // The hand-overs of each row's item by the place of its successor's item.
    std::vector<std::vector<std::pair<int, int64_t>>> rows(static_cast<size_t>(n));
    handOvers.ForEach([&](int16_t from, int16_t to, int64_t count) {
        const size_t fromPlace = order.Add(from), toPlace = order.Add(to);
        if (fromPlace < size_t(n) && toPlace < size_t(n)) rows[fromPlace].emplace_back(int(toPlace), count);
    });
    StatisticTable& t = r.Table;
    t.Cell(MatrixCorner());
    for (int16_t item : order.Items())
        t.Cell(NameOf(workflow, entity, item));
    for (size_t place = 0; place < size_t(n); ++place) {
        t.NewRow();
        t.Cell(NameOf(workflow, entity, order.Items()[place]));
        // `ForEach` delivers pairs by item number or in the map's order, not by place, and
        // `CountRow` needs ascending places. Each place occurs once in a row, so the counts never
        // decide the order.
        std::sort(rows[place].begin(), rows[place].end());
        CountRow(t, rows[place], n);
    }
    t.Charts = {{n + 1, n + 1}};
    return r;
}

std::optional<Result> Make(StatisticKind kind, const Workflow& workflow, const Workflow::DocList& documents,
                           const StatisticSettings& settings, Room room, const Picker& pick) {
    switch (kind) {
    case StatisticKind::WorkstepAgentOverview:
    case StatisticKind::WorkstepTaskOverview:
    case StatisticKind::WorkstepAgentTaskOverview:
        return Workstep(workflow, documents, EntityOf(kind), settings, room);
    case StatisticKind::SingleAgentOverview:
    case StatisticKind::SingleTaskOverview:
        return Overview(workflow, CountAgentTaskSteps(workflow, documents), settings.Agent, room);
    case StatisticKind::SingleOneAgent:
    case StatisticKind::SingleOneTask: {
        const bool agent = kind == StatisticKind::SingleOneAgent;
        const Entity entity = EntityOf(kind);
        // Counted before the picker is asked, so that it offers only items that have steps in
        // these documents.
        const AgentTaskSteps steps = CountAgentTaskSteps(workflow, documents);
        const QStringList names = NamesOf(workflow, entity, agent ? steps.Agents : steps.Tasks);
        // The workflow is read again for the names once the pick is made, so a picker during which
        // it is closed has to return 0. An empty `pick` chooses nothing.
        const int chosen = pick ? pick(entity, names) : 0;
        if (chosen < 1 || chosen > names.size()) return std::nullopt;
        return agent ? SingleOneAgent(workflow, steps, chosen, settings.Agent, room)
                     : SingleOneTask(workflow, steps, chosen, settings.Task, room);
    }
    case StatisticKind::AgentOneVsOther:
    case StatisticKind::TaskOneVsOther:
    case StatisticKind::AgentTaskOneVsOther:
        return OneVersusOther(workflow, documents, EntityOf(kind), room);
    }
    return std::nullopt;
}

} // namespace StatisticTables
