/*
 * Numbers the steps of a graph from 1 in the order they are added and finds a number by the step's
 * key, with 0 for not found. Up to 24 steps are found by scanning the list; from the 25th on, a
 * hash holds the keys. An entry either owns its step or only points into storage held through
 * owner_.
 */
#include "model/VertexMapping.h"

#include "model/BinaryReader.h"
#include "model/BinaryWriter.h"
#include "model/ModelError.h"
#include "model/ProgramTexts.h"
#include "model/ReasonTexts.h"

#include <utility>

namespace {
// Up to this many steps a scan of the keys finds a step without a hash.
constexpr size_t kScanned = 24;
} // namespace

int16_t VertexMapping::NumberOfKey(quint64 key) const {
    if (tasks_.size() <= kScanned) {
        // The steps of a graph lie side by side in its block, so the scan reads them in turn.
        for (size_t i = 0; i < tasks_.size(); ++i)
            if (tasks_[i]->Key() == key) return static_cast<int16_t>(i + 1);
        return 0;
    }
    return index_.value(key, 0);
}

int16_t VertexMapping::GetTaskNumber(const QString& TaskID) const {
    std::optional<quint64> key = WSTask::KeyOfTaskID(TaskID);
    return key ? NumberOfKey(*key) : int16_t(0);
}

void VertexMapping::index(quint64 key, int16_t number) {
    // Expects the step to be in the list already. The 25th step ends the scanning, so all 25 keys
    // go into the hash at once; step 26 and later add only their own.
    if (tasks_.size() == kScanned + 1) {
        for (size_t i = 0; i < tasks_.size(); ++i)
            index_.insert(tasks_[i]->Key(), static_cast<int16_t>(i + 1));
    } else if (tasks_.size() > kScanned + 1) {
        index_.insert(key, number);
    }
}

int16_t VertexMapping::AddTask(std::shared_ptr<WSTask> NewTask) {
    const quint64 key = NewTask->Key();
    if (int16_t found = NumberOfKey(key)) {
        newFlag_ = false;
        return found;
    }
    // Numbers are int16_t, so 32767 is the last one; a further step is refused before the list
    // changes.
    if (tasks_.size() >= 32767) throw ModelError(ResString(ReasonText::TooManySteps));
    newFlag_ = true;
    tasks_.push_back(std::move(NewTask));
    auto number = static_cast<int16_t>(tasks_.size());
    index(key, number);
    return number;
}

void VertexMapping::Compact() {
    tasks_.shrink_to_fit();
    index_.squeeze();
}

std::shared_ptr<WSTask> VertexMapping::GetTask(int16_t nTaskNumber) const {
    if (nTaskNumber < 1 || nTaskNumber > NumOfTasks()) return nullptr;
    const std::shared_ptr<WSTask>& task = tasks_[static_cast<size_t>(nTaskNumber - 1)];
    // A count of 0 marks a step that is only pointed at. The pointer returned shares owner_
    // instead, so the storage stays alive as long as the caller holds it.
    if (task.use_count() == 0) return std::shared_ptr<WSTask>(owner_, task.get());
    return task;
}

void VertexMapping::Save(BinaryWriter& out) const {
    out.WriteInt16(NumOfTasks());
    for (const auto& task : tasks_)
        task->Save(out);
}

void VertexMapping::AddLoaded(std::shared_ptr<WSTask> step) {
    const quint64 key = step->Key();
    if (NumberOfKey(key) != 0) throw ModelError(ResString(ReasonText::StepTwice).arg(step->GetTaskID()));
    if (tasks_.size() >= 32767) throw ModelError(ResString(ReasonText::TooManySteps));
    tasks_.push_back(std::move(step));
    index(key, static_cast<int16_t>(tasks_.size()));
}

void VertexMapping::AddLoaded(std::pmr::vector<WSTask>& steps, std::shared_ptr<void> owner) {
    owner_ = std::move(owner);
    tasks_.reserve(tasks_.size() + steps.size());
    if (tasks_.empty() && steps.size() <= kScanned) {
        // A handful of steps: their keys side by side on the stack find a repeated id.
        quint64 keys[kScanned];
        for (size_t i = 0; i < steps.size(); ++i) {
            WSTask& step = steps[i];
            const quint64 key = step.Key();
            for (size_t k = 0; k < i; ++k)
                if (keys[k] == key) throw ModelError(ResString(ReasonText::StepTwice).arg(step.GetTaskID()));
            keys[i] = key;
            // Aliasing an empty pointer: no count, and `GetTask` lends the owner's.
            tasks_.emplace_back(std::shared_ptr<WSTask>(), &step);
        }
        return;
    }
    // Past 24 steps, or with steps here already, each one goes through the single add, which
    // checks it against all entries so far.
    for (WSTask& step : steps)
        AddLoaded(std::shared_ptr<WSTask>(std::shared_ptr<WSTask>(), &step));
}

void VertexMapping::Clear() {
    tasks_.clear();
    owner_.reset();
    index_.clear();
    newFlag_ = false;
}

void VertexMapping::Load(BinaryReader& in) {
    int16_t count = in.ReadCount(FileField::StepCount);
    // Read into a mapping of its own, so an exception on the way leaves this one unchanged. With
    // the same memory resource, the move below takes over the list's buffer instead of moving each
    // entry.
    VertexMapping loaded(tasks_.get_allocator().resource());
    loaded.tasks_.reserve(static_cast<size_t>(count));
    for (int16_t i = 0; i < count; ++i) {
        auto task = std::make_shared<WSTask>();
        task->Load(in);
        loaded.AddLoaded(std::move(task));
    }
    index_ = std::move(loaded.index_);
    tasks_ = std::move(loaded.tasks_);
    owner_.reset();
    newFlag_ = false;
}
