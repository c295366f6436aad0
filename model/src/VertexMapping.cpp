#include "model/VertexMapping.h"

#include "model/BinaryReader.h"
#include "model/BinaryWriter.h"
#include "model/ModelError.h"

#include <utility>

int16_t VertexMapping::AddTask(std::shared_ptr<WSTask> NewTask) {
    QString id = NewTask->GetTaskID();
    auto found = taskIDs_.constFind(id);
    if (found != taskIDs_.constEnd()) {
        newFlag_ = false;
        return found.value();
    }
    if (tasks_.size() >= 32767) throw ModelError(QStringLiteral("More than 32767 steps in one document"));
    newFlag_ = true;
    tasks_.append(std::move(NewTask));
    auto number = static_cast<int16_t>(tasks_.size());
    taskIDs_.insert(id, number);
    return number;
}

void VertexMapping::Compact() {
    tasks_.squeeze();
    taskIDs_.squeeze();
}

std::shared_ptr<WSTask> VertexMapping::GetTask(int16_t nTaskNumber) const {
    return nTaskNumber >= 1 && nTaskNumber <= NumOfTasks() ? tasks_.at(nTaskNumber - 1) : nullptr;
}

void VertexMapping::Save(BinaryWriter& out) const {
    out.WriteInt16(NumOfTasks());
    for (const auto& task : tasks_)
        task->Save(out);
}

void VertexMapping::Load(BinaryReader& in) {
    int16_t count = in.ReadCount("step count");
    QHash<QString, int16_t> ids;
    QVector<std::shared_ptr<WSTask>> tasks;
    tasks.reserve(count);
    for (int16_t i = 1; i <= count; ++i) {
        auto task = std::make_shared<WSTask>();
        task->Load(in);
        QString id = task->GetTaskID();
        if (ids.contains(id)) throw ModelError(QStringLiteral("Step id %1 stored twice").arg(id));
        ids.insert(id, i);
        tasks.append(std::move(task));
    }
    taskIDs_ = std::move(ids);
    tasks_ = std::move(tasks);
    newFlag_ = false;
}
