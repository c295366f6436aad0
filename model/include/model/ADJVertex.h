#pragma once

#include "model/TraceToken.h"

#include <QVector>
#include <cstdint>
#include <cstring>

class BinaryReader;
class BinaryWriter;

/// The vertex numbers of one adjacency list. The first few live in the list itself, so the usual
/// step with one or two edges takes no memory of its own.
class VertexList {
  public:
    VertexList() = default;
    VertexList(const VertexList& other) { assign(other.begin(), other.size_); }
    VertexList(VertexList&& other) noexcept;
    VertexList& operator=(const VertexList& other);
    VertexList& operator=(VertexList&& other) noexcept;
    ~VertexList() { release(); }

    int size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const int16_t* begin() const { return onHeap() ? heap() : slots_; }
    const int16_t* end() const { return begin() + size_; }
    int16_t operator[](int i) const { return begin()[i]; }
    void append(int16_t v);
    void assign(const int16_t* numbers, int count);
    /// Makes the list `count` entries long (0..32767) and returns them to be written over.
    int16_t* resize(int count) {
        if (count < 0 || count > capacity_) return regrow(count);
        size_ = static_cast<uint16_t>(count);
        return onHeap() ? heap() : slots_;
    }
    QVector<int16_t> ToVector() const { return QVector<int16_t>(begin(), end()); }

  private:
    static constexpr uint16_t kInline = 4;
    bool onHeap() const { return capacity_ > kInline; }
    // A longer list's block address lies in the slots' bytes: without a pointer member the list
    // packs into twelve bytes, and a step's vertex into 28.
    int16_t* heap() const {
        int16_t* block;
        std::memcpy(&block, slots_, sizeof block);
        return block;
    }
    void setHeap(int16_t* block) { std::memcpy(slots_, &block, sizeof block); }
    void release();
    void take(VertexList& other) noexcept;
    int16_t* regrow(int count);

    uint16_t size_ = 0;
    uint16_t capacity_ = kInline;
    int16_t slots_[kInline] = {};
    static_assert(sizeof(int16_t*) <= sizeof(int16_t[kInline]), "a block address must fit the slots");
};

/// Adjacency record of one vertex: the numbers of the vertices with an edge to it and of those it
/// has an edge to, in order of insertion, duplicates kept.
class ADJVertex {
  public:
    static constexpr const char* kTraceName = "ADJVertex";

    ADJVertex() = default;
    /// A record whose creation line its maker wrote already.
    explicit ADJVertex(TraceToken::Announced announced) : trace_(announced) {}

    int16_t VertexID = 0;

    QVector<int16_t> Predecessors() const { return predecessors_.ToVector(); }
    void SetPredecessors(const QVector<int16_t>& list) {
        predecessors_.assign(list.constData(), static_cast<int>(list.size()));
    }
    QVector<int16_t> Successors() const { return successors_.ToVector(); }
    void SetSuccessors(const QVector<int16_t>& list) {
        successors_.assign(list.constData(), static_cast<int>(list.size()));
    }
    /// The lists without a copy, for walks over the graph.
    const VertexList& PredecessorList() const { return predecessors_; }
    const VertexList& SuccessorList() const { return successors_; }

    /// Writes the number and both lists (each entry as a 16-bit reference).
    void Save(BinaryWriter& out) const;
    /// Reads the number and both lists; a short record, a negative count or a reference of
    /// another type fails with a `ModelError`.
    void Load(BinaryReader& in);
    /// The same into a record made for it, without reading aside first: a damaged record leaves it
    /// partly read, for the caller to drop.
    void LoadFresh(BinaryReader& in);

    void AddSuccessor(int16_t v) { successors_.append(v); }
    void AddPredecessor(int16_t v) { predecessors_.append(v); }
    int16_t InGrad() const { return static_cast<int16_t>(predecessors_.size()); }
    int16_t OutGrad() const { return static_cast<int16_t>(successors_.size()); }

  private:
    FixedTraceToken<ADJVertex> trace_;
    VertexList predecessors_;
    VertexList successors_;
};
