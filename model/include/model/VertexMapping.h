#pragma once

#include "model/TraceToken.h"
#include "model/WSTask.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <vector>

class BinaryReader;
class BinaryWriter;

/// Numbers the distinct step ids of one graph 1..n and keeps the steps themselves: the object
/// given for a new id is the one stored and handed out again.
class VertexMapping {
  public:
    static constexpr const char* kTraceName = "VertexMapping";

    VertexMapping() = default;
    /// A mapping whose lists take their memory from `memory`, which must outlive them.
    explicit VertexMapping(std::pmr::memory_resource* memory) : tasks_(memory) {}

    /// Writes the step count and the steps in number order.
    void Save(BinaryWriter& out) const;
    /// Replaces the content by the steps read; a short record or a repeated id fails with a
    /// `ModelError` and leaves the mapping as it was.
    void Load(BinaryReader& in);
    /// Stores a step read from a file as the next number; an id stored already fails with a
    /// `ModelError`.
    void AddLoaded(std::shared_ptr<WSTask> step);
    /// Stores the steps read from a file, which lie in `owner`'s memory, in an empty mapping; the
    /// mapping and every step it hands out keep the owner alive. An id stored twice fails with a
    /// `ModelError`, and the mapping is left partly filled (the caller drops it).
    void AddLoaded(std::pmr::vector<WSTask>& steps, std::shared_ptr<void> owner);
    /// Drops every step.
    void Clear();
    bool NewTask() const { return newFlag_; }
    /// The number of the step's id; a new id gets the next number and the object is stored.
    /// More than 32767 steps fail with a `ModelError`.
    int16_t AddTask(std::shared_ptr<WSTask> NewTask);
    void Compact();
    void Reserve(int16_t steps) { tasks_.reserve(static_cast<size_t>(steps)); }
    /// The stored step of a number; nullptr outside 1..NumOfTasks.
    std::shared_ptr<WSTask> GetTask(int16_t nTaskNumber) const;
    /// The stored step of a number in 1..NumOfTasks, without sharing it (walks over the graph).
    WSTask& Task(int16_t number) const { return *tasks_[static_cast<size_t>(number - 1)]; }
    /// The number of an id; 0 when absent.
    int16_t GetTaskNumber(const QString& TaskID) const;
    /// The number of a step key (`WSTask::Key`); 0 when absent.
    int16_t NumberOfKey(quint64 key) const;
    int16_t NumOfTasks() const { return static_cast<int16_t>(tasks_.size()); }

  private:
    void index(quint64 key, int16_t number);

    FixedTraceToken<VertexMapping> trace_;
    // The steps in number order. Most graphs hold a handful, which a scan of their keys
    // (`WSTask::Key`) finds fastest; larger ones get a hash of the keys as well.
    // A step that lies in `owner_` is held without a count of its own (one atomic count per step
    // is a good part of a file's load) and handed out with the owner's. The owner is declared
    // first, so it goes after the steps.
    std::shared_ptr<void> owner_;
    std::pmr::vector<std::shared_ptr<WSTask>> tasks_;
    QHash<quint64, int16_t> index_;
    bool newFlag_ = false;
};
