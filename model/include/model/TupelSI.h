#pragma once

#include "model/Collection.h"
#include "model/DocIdentifier.h"
#include "model/TraceToken.h"

#include <QString>
#include <cstdint>
#include <memory>

/// A name with a number and the documents behind it (result item of the graphs' queries).
class TupelSI {
  public:
    TupelSI() : trace_("TupelSI", "TupleSI") {}

    QString StringValue;
    int16_t IntegerValue = 0;
    /// Documents keyed by their number in decimal; empty at creation.
    Collection<std::shared_ptr<DocIdentifier>> UpdatedDocs;

  private:
    TraceToken trace_;
};
