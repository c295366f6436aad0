#pragma once

#include "model/Collection.h"

#include <cstdint>

/// Edge numbers of a node, keyed by the decimal number of the node at the edge's other end.
using EdgeNumbers = Collection<int32_t>;

/// A node of a graph: one agent, task or agent-task combination (at one step level in the
/// step-sequence graph). It lists its edges by edge number, the 1-based position in its graph's
/// `AvailableEdges`.
class WFNode {
  public:
    virtual ~WFNode() = default;

    /// Index of the node's element and caption in the drawing; 0 while not drawn.
    virtual int16_t ControlIndex() const = 0;
    virtual void SetControlIndex(int16_t index) = 0;
    /// The node's own lists, not copies.
    virtual EdgeNumbers& Predecessors() = 0;
    virtual EdgeNumbers& Successors() = 0;
    virtual void SetAgent(int16_t nNewAgent) = 0;
    /// The agent, task or agent-task number, by the graph's mode.
    virtual int16_t Agent() const = 0;
    /// Files an edge under its neighbour's number; the first edge per neighbour stays.
    virtual void AddSuccessor(int32_t NewSuccessor, int16_t nAgent) = 0;
    virtual void AddPredecessor(int32_t NewPredecessor, int16_t nAgent) = 0;
    virtual void IncNumOfHandledDocs() = 0;
    virtual void IncNumOfCreatedDocs() = 0;
    virtual void IncNumOfCompletedDocs() = 0;
    /// Steps at the node; of them, steps without predecessor and steps without successor.
    virtual int16_t NumOfHandledDocs() const = 0;
    virtual int16_t NumOfCreatedDocs() const = 0;
    virtual int16_t NumOfCompletedDocs() const = 0;
};
