#pragma once

#include "model/TraceToken.h"

#include <QVector>
#include <cstdint>

class BinaryReader;
class BinaryWriter;

/// Adjacency record of one vertex: the numbers of the vertices with an edge to it and of those it
/// has an edge to, in order of insertion, duplicates kept.
class ADJVertex {
  public:
    ADJVertex() : trace_("ADJVertex") {}

    int16_t VertexID = 0;

    const QVector<int16_t>& Predecessors() const { return predecessors_; }
    void SetPredecessors(const QVector<int16_t>& list) { predecessors_ = list; }
    const QVector<int16_t>& Successors() const { return successors_; }
    void SetSuccessors(const QVector<int16_t>& list) { successors_ = list; }

    /// Writes the number and both lists (each entry as a 16-bit reference).
    void Save(BinaryWriter& out) const;
    /// Reads the number and both lists; a short record, a negative count or a reference of
    /// another type fails with a `ModelError`.
    void Load(BinaryReader& in);

    void AddSuccessor(int16_t v) { successors_.append(v); }
    void AddPredecessor(int16_t v) { predecessors_.append(v); }
    int16_t InGrad() const { return static_cast<int16_t>(predecessors_.size()); }
    int16_t OutGrad() const { return static_cast<int16_t>(successors_.size()); }

  private:
    TraceToken trace_;
    QVector<int16_t> predecessors_;
    QVector<int16_t> successors_;
};
