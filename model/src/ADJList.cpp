/*
 * Keeps a directed graph of steps in two parallel parts: a mapping that numbers the steps from 1,
 * and a vector that holds the record of vertex n at index n - 1. Each edge is stored twice, as a
 * successor of its source and as a predecessor of its destination, and the code that adds, saves
 * and loads edges keeps both sides equal. Step levels are computed from these lists on request,
 * not while edges are added. Loading fills an empty graph, checks numbers and lists, and leaves
 * nothing half read behind when it fails.
 */
#include "model/ADJList.h"

#include "model/BinaryReader.h"
#include "model/BinaryWriter.h"
#include "model/ModelError.h"
#include "model/OneTo.h"
#include "model/ProgramTexts.h"
#include "model/ReasonTexts.h"
#include "model/StepArena.h"
#include "model/queue.h"

#include <QHash>
#include <algorithm>
#include <new>
#include <utility>
#include <vector>

std::pmr::memory_resource* ADJList::ArenaRef::resource() const {
    return arena_ ? static_cast<std::pmr::memory_resource*>(arena_.get()) : std::pmr::get_default_resource();
}

// `arena_` has to be initialised before the two containers, because both take their memory
// resource from it here.
ADJList::ADJList(std::shared_ptr<StepArena> arena)
    : arena_(std::move(arena)), mapVertices_(arena_.resource()), vertices_(arena_.resource()) {}

// The allocator is built while `arena` still holds its pointer; moving it into the constructor
// first would leave the allocator with an empty one.
std::shared_ptr<ADJList> ADJList::MakeShared(std::shared_ptr<StepArena> arena) {
    if (!arena) return std::make_shared<ADJList>();
    SharingArenaAllocator<ADJList> memory(arena);
    return std::allocate_shared<ADJList>(memory, std::move(arena));
}

// `NewTask()` is asked straight after `AddTask`, and a record is appended only if it says yes. A
// step that is already known just gets its number back, so records and numbers stay in step.
int16_t ADJList::InsertVertex(std::shared_ptr<WSTask> v) {
    int16_t number = mapVertices_.AddTask(std::move(v));
    if (mapVertices_.NewTask()) vertices_.emplace_back().VertexID = number;
    return number;
}

// A step from the block shares ownership of the whole block, so one surviving step keeps all of it
// in memory. After `Reserve(10)` the first ten steps come from the block and the eleventh gets its
// own allocation.
std::shared_ptr<WSTask> ADJList::NewStep() {
    if (!block_ || block_->steps.size() == block_->steps.capacity()) return std::make_shared<WSTask>();
    // The block never grows: a step handed out keeps its place.
    return std::shared_ptr<WSTask>(block_, &block_->steps.emplace_back());
}

std::shared_ptr<WSTask> ADJList::NewStep(TraceToken::Announced announced) {
    if (!block_ || block_->steps.size() == block_->steps.capacity())
        return std::make_shared<WSTask>(announced);
    return std::shared_ptr<WSTask>(block_, &block_->steps.emplace_back(announced));
}

// Neither pointer may be null, as both are dereferenced. The number of `w` is looked up only after
// `v` has been added, so a new step passed as both ends is found again and not added twice.
void ADJList::InsertEdge(std::shared_ptr<WSTask> v, std::shared_ptr<WSTask> w) {
    int16_t nv = GetNumber(*v);
    if (nv == 0) nv = InsertVertex(std::move(v));
    int16_t nw = GetNumber(*w);
    if (nw == 0) nw = InsertVertex(std::move(w));
    InsertEdge(nv, nw);
}

// Existing edges are not searched: adding 1 to 2 twice lists the edge twice on both sides.
void ADJList::InsertEdge(int16_t nv, int16_t nw) {
    if (!GetADJVertex(nv) || !GetADJVertex(nw))
        throw ModelError(ResString(ReasonText::EdgeWithoutVertices).arg(nv).arg(nw));
    ADJVertex& from = vertices_[static_cast<size_t>(nv - 1)];
    ADJVertex& to = vertices_[static_cast<size_t>(nw - 1)];
    // Both limits are tested before either list changes, so a refused edge cannot end up on one
    // side only. 32767 is the largest value an `int16_t` degree can hold.
    if (from.OutGrad() == 32767 || to.InGrad() == 32767)
        throw ModelError(ResString(ReasonText::TooManyEdges));
    from.AddSuccessor(nw);
    to.AddPredecessor(nv);
}

// Number 0, which stands for a step not in the graph, gives null like any other number out of
// range; the lookups below turn that into an empty result. The pointer goes into `vertices_` and
// is no longer valid once that vector reallocates.
const ADJVertex* ADJList::GetADJVertex(int16_t nNumber) const {
    return nNumber >= 1 && nNumber <= NumOfTasks() ? &vertices_[static_cast<size_t>(nNumber - 1)] : nullptr;
}

const ADJVertex* ADJList::vertexOf(const QString& id) const {
    return GetADJVertex(mapVertices_.GetTaskNumber(id));
}

// Order and repeats are kept: the numbers 2, 2, 3 give three entries, the first two being the same
// step.
QList<std::shared_ptr<WSTask>> ADJList::stepsOf(const VertexList& numbers) const {
    QList<std::shared_ptr<WSTask>> steps;
    steps.reserve(numbers.size());
    for (int16_t n : numbers)
        steps.append(mapVertices_.GetTask(n));
    return steps;
}

QList<std::shared_ptr<WSTask>> ADJList::GetAdj(const QString& vID) const {
    const ADJVertex* vertex = vertexOf(vID);
    return vertex ? stepsOf(vertex->SuccessorList()) : QList<std::shared_ptr<WSTask>>();
}

QList<std::shared_ptr<WSTask>> ADJList::GetInc(const QString& vID) const {
    const ADJVertex* vertex = vertexOf(vID);
    return vertex ? stepsOf(vertex->PredecessorList()) : QList<std::shared_ptr<WSTask>>();
}

QVector<int16_t> ADJList::GetIncNumbers(const WSTask& v) const {
    const ADJVertex* vertex = GetADJVertex(GetNumber(v));
    return vertex ? vertex->Predecessors() : QVector<int16_t>();
}

QVector<int16_t> ADJList::GetAdjNumbers(const WSTask& v) const {
    const ADJVertex* vertex = GetADJVertex(GetNumber(v));
    return vertex ? vertex->Successors() : QVector<int16_t>();
}

// The result 0 means either a step without predecessors or a step that is not in the graph.
int16_t ADJList::InGrad(const WSTask& v) const {
    const ADJVertex* vertex = GetADJVertex(GetNumber(v));
    return vertex ? vertex->InGrad() : int16_t(0);
}

Collection<std::shared_ptr<WSTask>> ADJList::GetVertexAtStep(int16_t nStep) const {
    Collection<std::shared_ptr<WSTask>> steps;
    for (int16_t k : OneTo(NumOfTasks()))
        if (mapVertices_.Task(k).WorkStep == nStep) steps.Add(mapVertices_.GetTask(k), QString::number(k));
    return steps;
}

Collection<std::shared_ptr<WSTask>> ADJList::GetAllVertexes() const {
    Collection<std::shared_ptr<WSTask>> steps;
    for (int16_t k : OneTo(NumOfTasks()))
        steps.Add(mapVertices_.GetTask(k), QString::number(k));
    return steps;
}

void ADJList::Reserve(int16_t vertices) {
    if (vertices <= 0) return;
    mapVertices_.Reserve(vertices);
    vertices_.reserve(static_cast<size_t>(vertices));
    // A block that has already handed out steps is kept at its old size, even if more room is
    // asked for now; steps beyond it are then allocated singly.
    if (!block_ || block_->steps.empty()) {
        block_ = newBlock();
        block_->steps.reserve(static_cast<size_t>(vertices));
    }
}

void ADJList::Compact() {
    mapVertices_.Compact();
    vertices_.shrink_to_fit();
    // The steps made so far stay with the mapping; later ones are made on their own.
    block_.reset();
}

// Gives each step one level more than its highest predecessor and returns the highest level. With
// edges 1-2, 2-3 and 1-3, taking vertex 1 lowers the count of 3 from 2 to 1, and taking vertex 2
// lowers it to 0, so the levels are 1, 2 and 3. Vertices on a cycle or behind one never reach 0
// and keep their old `WorkStep`; if no vertex is free of predecessors the result is 0.
int16_t ADJList::AssignWorkSteps() {
    const int16_t n = NumOfTasks();
    int16_t highest = 0;
    if (n == 0) return 0;
    // Kahn's algorithm on vertex numbers; duplicate edges count (and are taken off) twice.
    // Small graphs (nearly all) count in a buffer on the stack.
    constexpr int16_t kSmall = 64;
    // Indexed by vertex number, so slot 0 stays unused. The array starts uninitialised; the first
    // loop below writes slots 1 to n before any is counted down.
    int small[kSmall + 1];
    std::vector<int> large;
    int* inDegree = small;
    if (n > kSmall) {
        large.resize(static_cast<size_t>(n) + 1);
        inDegree = large.data();
    }
    queue<int16_t> pending;
    // A vertex is queued at most once, when its count is or becomes 0, so room for n is enough for
    // the whole run.
    pending.Reserve(static_cast<size_t>(n));
    for (int16_t i : OneTo(n)) {
        inDegree[i] = vertices_[static_cast<size_t>(i - 1)].InGrad();
        if (inDegree[i] == 0) {
            mapVertices_.Task(i).WorkStep = 1;
            pending.EnQueue(i);
            highest = 1;
        }
    }
    while (pending.NumOfElements() > 0) {
        int16_t v = pending.DeQueue();
        auto level = static_cast<int16_t>(mapVertices_.Task(v).WorkStep + 1);
        for (int16_t w : vertices_[static_cast<size_t>(v - 1)].SuccessorList()) {
            // The queue gives out vertices in rising order of level, so the predecessor that
            // brings the count to 0 is one with the highest level.
            if (--inDegree[w] == 0) {
                pending.EnQueue(w);
                mapVertices_.Task(w).WorkStep = level;
                highest = std::max(highest, level);
            }
        }
    }
    return highest;
}

// `loadEmpty` reads in this same order: the steps, the vertex count, then the records.
void ADJList::Save(BinaryWriter& out) const {
    mapVertices_.Save(out);
    out.WriteInt16(static_cast<int16_t>(vertices_.size()));
    for (const ADJVertex& vertex : vertices_)
        vertex.Save(out);
}

namespace {
// Every hand-over is listed as often among the successors of its source as among the predecessors
// of its destination. Lists are short: counting in them costs less than a hash of all pairs, which
// only lists of many entries still take. `records` holds vertex v at v - 1.
bool Balanced(const std::pmr::vector<ADJVertex>& records, int longest) {
    if (longest > 16) {
        // +1 for each successor entry, -1 for each predecessor entry: every edge must cancel out.
        QHash<quint32, int> edges;
        // The source fills the high 16 bits and the destination the low ones: edge 1 to 2 becomes
        // 65536 + 2 = 65538, while 2 to 1 gets a different key.
        auto edgeKey = [](int16_t from, int16_t to) {
            return (static_cast<quint32>(static_cast<quint16>(from)) << 16) | static_cast<quint16>(to);
        };
        for (const ADJVertex& vertex : records) {
            for (int16_t p : vertex.PredecessorList())
                --edges[edgeKey(p, vertex.VertexID)];
            for (int16_t s : vertex.SuccessorList())
                ++edges[edgeKey(vertex.VertexID, s)];
        }
        for (int balance : std::as_const(edges))
            if (balance != 0) return false;
        return true;
    }
    const auto count = [](const VertexList& list, int16_t v) {
        return std::count(list.begin(), list.end(), v);
    };
    // Both directions are needed: the first inner loop finds successors without a matching
    // predecessor, the second the reverse. If vertex 1 lists 2 twice but vertex 2 lists 1 once,
    // the counts 2 and 1 differ and the check fails. Numbers are used as indexes here, so they
    // must already be in range and the records in place.
    for (const ADJVertex& vertex : records) {
        const int16_t id = vertex.VertexID;
        for (int16_t s : vertex.SuccessorList())
            if (count(vertex.SuccessorList(), s) !=
                count(records[static_cast<size_t>(s - 1)].PredecessorList(), id))
                return false;
        for (int16_t p : vertex.PredecessorList())
            if (count(vertex.PredecessorList(), p) !=
                count(records[static_cast<size_t>(p - 1)].SuccessorList(), id))
                return false;
    }
    return true;
}
} // namespace

void ADJList::Load(BinaryReader& in) {
    if (NumOfTasks() != 0 || !vertices_.empty()) {
        // A graph that holds steps keeps them until the new ones are read whole.
        ADJList loaded(arena_.get());
        // `loaded` is empty, so this call takes the other branch. If it throws, the present graph
        // has not been touched yet.
        loaded.Load(in);
        mapVertices_ = std::move(loaded.mapVertices_);
        block_.reset();
        vertices_ = std::move(loaded.vertices_);
        return;
    }
    try {
        loadEmpty(in);
        block_.reset();
    } catch (...) {
        // Steps may have been added before the records failed; clearing both parts makes the graph
        // empty and consistent again before the error goes on.
        mapVertices_.Clear();
        vertices_.clear();
        throw;
    }
}

std::shared_ptr<ADJList::StepBlock> ADJList::newBlock() const {
    return arena_.get() ? std::allocate_shared<StepBlock>(SharingArenaAllocator<StepBlock>(arena_.get()),
                                                          arena_.resource())
                        : std::make_shared<StepBlock>(arena_.resource());
}

namespace {
// The trace log keeps the lines of the two step mappings a graph's load has always worked with
// (one for the graph read, one for its steps): they are written without making the objects.
class WorkingMappings {
  public:
    void Open() {
        TracePrint('I', VertexMapping::kTraceName);
        ++open_;
    }
    void Close() {
        TracePrint('T', VertexMapping::kTraceName);
        --open_;
    }
    // When an exception leaves `loadEmpty` early, this writes the closing lines for the mappings
    // still open, so openings and closings in the trace match.
    ~WorkingMappings() { TracePrint('T', VertexMapping::kTraceName, open_); }
    WorkingMappings() = default;
    WorkingMappings(const WorkingMappings&) = delete;
    WorkingMappings& operator=(const WorkingMappings&) = delete;

  private:
    long open_ = 0;
};
} // namespace

void ADJList::loadEmpty(BinaryReader& in) {
    // The steps lie side by side in one block, as an import's do, made at once and announced in
    // the trace with one call; a damaged record releases them all with the block.
    WorkingMappings mappings;
    mappings.Open();
    const int16_t n = in.ReadCount(FileField::StepCount);
    mappings.Open();
    if (n > 0) {
        std::shared_ptr<StepBlock> block = newBlock();
        std::pmr::vector<WSTask>& steps = block->steps;
        steps.reserve(static_cast<size_t>(n));
        for (int16_t i = 0; i < n; ++i)
            steps.emplace_back(TraceToken::Announced{});
        TracePrint('I', WSTask::kTraceName, n);
        // If the reader can hand over all n records as one piece of memory, they are decoded from
        // there one record size apart; a null result means reading them one by one.
        if (const char* at = in.Take(qsizetype{n} * WSTask::kRecordSize)) {
            for (WSTask& step : steps) {
                step.Load(at);
                at += WSTask::kRecordSize;
            }
        } else {
            for (WSTask& step : steps)
                step.Load(in);
        }
        // `steps` refers into the block, so it is not used again after ownership is passed on
        // here.
        mapVertices_.AddLoaded(steps, std::move(block));
    }
    mappings.Close();
    const int16_t count = in.ReadCount(FileField::VertexCount);
    if (count != n) throw ModelError(ResString(ReasonText::StepsButVertices).arg(n).arg(count));

    // The records are read straight into the graph's memory; a file that lists them out of order
    // has them moved into place afterwards.
    vertices_.reserve(static_cast<size_t>(n));
    for (int16_t i = 0; i < n; ++i)
        vertices_.emplace_back(TraceToken::Announced{});
    TracePrint('I', ADJVertex::kTraceName, n);
    // Nearly every graph marks its vertices on the stack.
    constexpr int16_t kSmall = 64;
    uint8_t small[kSmall] = {};
    std::vector<uint8_t> large;
    uint8_t* seen = small;
    if (n > kSmall) {
        large.assign(static_cast<size_t>(n), 0);
        seen = large.data();
    }
    auto outside = [n](int16_t v, FileField what) {
        throw ModelError(ResString(ReasonText::ValueOutside).arg(FieldText(what)).arg(v).arg(1).arg(n));
    };
    auto checkRange = [n, &outside](int16_t v, FileField what) {
        if (v < 1 || v > n) outside(v, what);
    };
    bool ordered = true;
    int longest = 0;
    for (int16_t i = 0; i < n; ++i) {
        ADJVertex& vertex = vertices_[static_cast<size_t>(i)];
        vertex.LoadFresh(in);
        const int16_t id = vertex.VertexID;
        // The check has to come before `seen` is indexed with `id - 1`.
        checkRange(id, FileField::VertexNumber);
        for (int16_t p : vertex.PredecessorList())
            checkRange(p, FileField::VertexReference);
        for (int16_t s : vertex.SuccessorList())
            checkRange(s, FileField::VertexReference);
        // With n records, all numbers within 1 to n and none repeated, each number occurs exactly
        // once. The reordering below depends on that to fill every slot of `at`.
        uint8_t& once = seen[id - 1];
        if (once) throw ModelError(ResString(ReasonText::VertexTwice).arg(id));
        once = 1;
        ordered = ordered && id == i + 1;
        longest = std::max({longest, vertex.PredecessorList().size(), vertex.SuccessorList().size()});
    }
    if (!ordered) {
        // `at` holds the file position of each vertex. Records read as 3, 1, 2 give the positions
        // 1, 2, 0, and picking them in that order yields 1, 2, 3.
        std::vector<size_t> at(static_cast<size_t>(n));
        for (size_t i = 0; i < vertices_.size(); ++i)
            at[static_cast<size_t>(vertices_[i].VertexID - 1)] = i;
        std::pmr::vector<ADJVertex> placed(vertices_.get_allocator());
        placed.reserve(vertices_.size());
        for (size_t i : at)
            placed.push_back(std::move(vertices_[i])); // a move, so no new records in the trace
        vertices_ = std::move(placed);
    }
    // This must follow the reordering, since `Balanced` looks up short lists by index.
    if (!Balanced(vertices_, longest)) throw ModelError(ResString(ReasonText::ListsDisagree));
    mappings.Close();
}
