#pragma once

#include "model/TraceToken.h"

#include <QString>
#include <QStringList>
#include <cstdint>

/// One full user name split into its keyed parts: system unit ("SY="), common name ("CN="),
/// organisational units ("OU="), organisation ("O=") and country ("C="). Unit 1 is the unit
/// nearest the organisation. A name without any key is flat: its common name is the whole name.
class AgentName {
  public:
    AgentName() : trace_("AgentName") {}

    QString CommonName() const { return commonName_; }
    QString SystemUnit() const { return systemUnit_; }
    /// Unit `nLevel` (1 = nearest the organisation); "" when the name has no such unit.
    QString OrganizationalUnit(int16_t nLevel) const;
    QString Organization() const { return organization_; }
    QString Country() const { return country_; }
    /// Number of "OU=" parts found; every one is kept, also beyond four.
    int16_t UnitCount() const { return static_cast<int16_t>(units_.size()); }

    /// The full name rebuilt from the parts ("CN=" and the name for a flat name).
    QString UserName() const;
    /// Splits a full name into its parts (keys are case-sensitive and expected in the order SY,
    /// CN, OU, O, C).
    void SetUserName(const QString& sNewValue);
    /// The text last given to `SetUserName`, unchanged.
    QString OriginalName() const { return original_; }

    /// The parts selected by the name-part bits of `nFilter`, joined by "/"; the filter reaches
    /// units 1 to 4 only.
    QString Agent(int16_t nFilter) const;

  private:
    TraceToken trace_;
    QString original_;
    QString systemUnit_;
    QString commonName_;
    QStringList units_; ///< units_[k - 1] is unit k
    QString organization_;
    QString country_;
};
