#pragma once

#include "model/ADJVertex.h"
#include "model/Collection.h"
#include "model/TraceToken.h"
#include "model/VertexMapping.h"
#include "model/WSTask.h"

#include <QList>
#include <QString>
#include <QVector>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <vector>

class BinaryReader;
class BinaryWriter;
class StepArena;

/// The step graph of one document. Vertices are numbered 1..NumOfTasks in order of insertion and
/// identified to the outside by their step id; every query hands out the stored `WSTask` objects
/// themselves, so a level set on a returned step changes the graph.
class ADJList {
  public:
    static constexpr const char* kTraceName = "ADJList";

    ADJList() = default;
    /// A graph whose steps, vertices and mapping take their memory from the arena, which the
    /// graph (and every step it hands out) keeps alive. A copy's own lists take ordinary memory.
    explicit ADJList(std::shared_ptr<StepArena> arena);
    /// A graph on the arena whose object lies there too, as its containers do: an import's graphs
    /// then lie together in huge pages. The arena stays until the graph is gone.
    static std::shared_ptr<ADJList> MakeShared(std::shared_ptr<StepArena> arena);

    /// Writes the step count, the steps, the vertex count and the vertices.
    void Save(BinaryWriter& out) const;
    /// Replaces the graph by the one read. A short or inconsistent graph (vertex count other than
    /// the step count, a vertex number or reference outside 1..n, a vertex stored twice, a lists
    /// that disagree about an edge) fails with a `ModelError` and leaves the graph as it was.
    void Load(BinaryReader& in);
    void Compact();
    /// Makes room for this many vertices, so a graph of known size grows without copying; the
    /// steps `NewStep` makes up to that count share one block of memory.
    void Reserve(int16_t vertices);
    /// A new step (all numbers 0) for this graph, to be inserted next. It is the object stored when
    /// inserted; one not inserted is released with the graph, so build a step only for an id the
    /// graph does not hold yet.
    std::shared_ptr<WSTask> NewStep();
    /// The same for a step whose creation line its maker wrote already.
    std::shared_ptr<WSTask> NewStep(TraceToken::Announced announced);
    /// The vertex number of the step's id, inserting the step as a new vertex when its id is new.
    int16_t InsertVertex(std::shared_ptr<WSTask> v);
    /// An edge from v to w, inserting either vertex when its id is absent. Edges are not checked
    /// for duplicates; more than 32767 entries in one list fail with a `ModelError`.
    void InsertEdge(std::shared_ptr<WSTask> v, std::shared_ptr<WSTask> w);
    /// An edge between two vertices given by number (both in 1..NumOfTasks).
    void InsertEdge(int16_t from, int16_t to);
    /// The successor steps of the vertex with that id, in list order; empty when absent.
    QList<std::shared_ptr<WSTask>> GetAdj(const QString& vID) const;
    /// The predecessor steps of the vertex with that id, in list order; empty when absent.
    QList<std::shared_ptr<WSTask>> GetInc(const QString& vID) const;
    /// The predecessor vertex numbers of v's vertex; empty when absent.
    QVector<int16_t> GetIncNumbers(const WSTask& v) const;
    /// The successor vertex numbers of v's vertex; empty when absent.
    QVector<int16_t> GetAdjNumbers(const WSTask& v) const;
    /// The vertex number of v's id; 0 when absent.
    int16_t GetNumber(const WSTask& v) const { return mapVertices_.NumberOfKey(v.Key()); }
    /// The vertex number of the step with these numbers; 0 when absent.
    int16_t GetNumber(int16_t agent, int16_t task, int16_t number) const {
        return mapVertices_.NumberOfKey(WSTask::KeyOf(agent, task, number));
    }
    int16_t NumOfTasks() const { return mapVertices_.NumOfTasks(); }
    /// Number of predecessor entries of v's vertex; 0 when absent.
    int16_t InGrad(const WSTask& v) const;
    /// The step of a vertex number; nullptr outside 1..NumOfTasks.
    std::shared_ptr<WSTask> GetVertex(int16_t nNumber) const { return mapVertices_.GetTask(nNumber); }
    /// The steps at one level, in vertex order, keyed by vertex number.
    Collection<std::shared_ptr<WSTask>> GetVertexAtStep(int16_t nStep) const;
    /// All steps in vertex order, keyed by vertex number.
    Collection<std::shared_ptr<WSTask>> GetAllVertexes() const;

    /// Levels the graph breadth-first: start steps get level 1, every other step one more than its
    /// highest predecessor. Steps on a cycle and behind one keep level 0. Returns the highest level.
    int16_t AssignWorkSteps();

    /// The adjacency record of a vertex number; nullptr outside 1..NumOfTasks.
    const ADJVertex* GetADJVertex(int16_t nNumber) const;
    /// The step and the adjacency record of a vertex number in 1..NumOfTasks, without sharing
    /// them: for walks that look at every step.
    const WSTask& Step(int16_t number) const { return mapVertices_.Task(number); }
    const ADJVertex& Vertex(int16_t number) const { return vertices_[static_cast<size_t>(number - 1)]; }

  private:
    // The arena a graph's containers use, held for as long as they may. Follows the containers'
    // own rule: a copy starts on ordinary memory, a move keeps the memory it moves, an assignment
    // keeps the target's.
    class ArenaRef {
      public:
        ArenaRef() = default;
        explicit ArenaRef(std::shared_ptr<StepArena> arena) : arena_(std::move(arena)) {}
        ArenaRef(const ArenaRef&) {}
        ArenaRef(ArenaRef&& other) noexcept : arena_(other.arena_) {}
        ArenaRef& operator=(const ArenaRef&) { return *this; }
        ArenaRef& operator=(ArenaRef&&) noexcept { return *this; }
        ~ArenaRef() = default;
        const std::shared_ptr<StepArena>& get() const { return arena_; }
        std::pmr::memory_resource* resource() const;

      private:
        std::shared_ptr<StepArena> arena_;
    };
    // Steps made by `NewStep`, kept by the graph and every step handed out. On an arena the block
    // and its control block lie there, and the control block holds the arena.
    struct StepBlock {
        explicit StepBlock(std::pmr::memory_resource* resource) : steps(resource) {}
        std::pmr::vector<WSTask> steps;
    };
    std::shared_ptr<StepBlock> newBlock() const;
    // Reads into this graph, which holds nothing yet.
    void loadEmpty(BinaryReader& in);
    const ADJVertex* vertexOf(const QString& id) const;
    QList<std::shared_ptr<WSTask>> stepsOf(const VertexList& numbers) const;

    ArenaRef arena_; ///< first, so it goes last
    FixedTraceToken<ADJList> trace_;
    VertexMapping mapVertices_;
    // Steps made by `NewStep`; the mapping shares them. Declared after the mapping, so the steps
    // go when the mapping lets them go, as separately made ones do.
    std::shared_ptr<StepBlock> block_;
    std::pmr::vector<ADJVertex> vertices_; ///< vertex k at index k - 1
};
