#pragma once

#include "model/TraceToken.h"
#include "model/WSTask.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <cstdint>
#include <functional>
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
    /// The same, each step made by `make`, which is told how many steps the record holds.
    void Load(BinaryReader& in, const std::function<std::shared_ptr<WSTask>(int16_t count)>& make);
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
    std::pmr::vector<std::shared_ptr<WSTask>> tasks_;
    QHash<quint64, int16_t> index_;
    bool newFlag_ = false;
};
