/*
 * Puts task wording on a name table: each method forwards to the privately inherited
 * `NameMapping`, so outside code cannot pass this class off as one.
 */
#pragma once

#include "model/NameMapping.h"

/// Task names to numbers and icons.
class TaskMapping : private NameMapping {
  public:
    TaskMapping();

    bool NewTask() const { return isNew(); }
    void Compact() { compact(); }
    // Can change the mapping; `GetTaskNumber` is const and asks without adding.
    int16_t AddTask(const QString& sNewTask) { return add(sNewTask); }
    QString GetTaskName(int16_t nTaskNumber) const { return name(nTaskNumber); }
    int16_t GetTaskIconNumber(int16_t nTaskNumber) const { return icon(nTaskNumber); }
    void LetTaskIconNumber(int16_t nTaskNumber, int16_t nNewNumber) { letIcon(nTaskNumber, nNewNumber); }
    /// 0 for a name never added.
    int16_t GetTaskNumber(const QString& sTaskName) const { return number(sTaskName); }
    int16_t NumOfTasks() const { return count(); }
};
