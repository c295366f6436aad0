#pragma once

#include "model/NameMapping.h"

/// Agent-task combinations (agent name, CR LF, task name) to numbers and icons.
class Mapping : private NameMapping {
  public:
    Mapping();

    bool NewName() const { return isNew(); }
    void Compact() { compact(); }
    int16_t Add(const QString& sNew) { return add(sNew); }
    QString GetName(int16_t nNumber) const { return name(nNumber); }
    int16_t GetIconNumber(int16_t nNumber) const { return icon(nNumber); }
    void LetIconNumber(int16_t nNumber, int16_t nNewNumber) { letIcon(nNumber, nNewNumber); }
    /// 0 for a name never added.
    int16_t GetNumber(const QString& sName) const { return number(sName); }
    int16_t NumOfNames() const { return count(); }
};
