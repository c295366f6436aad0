#pragma once

#include "model/TraceToken.h"

#include <QString>
#include <cstdint>

/// A label of one document as handed to graphs, views, pickers and statistics.
class DocIdentifier {
  public:
    DocIdentifier() : trace_("DocIdentifier") {}

    QString DocType;
    QString DocJob;
    QString DocCreated;    ///< creation date as text
    int16_t DocNumber = 0; ///< the document's number in its workflow

    /// The non-empty ones of type, job and creation date, joined by ", ".
    QString Title() const;
    /// `Title` as the program shows it: each part through `DisplayText`, so that one part's controls
    /// or direction do not reach into the next.
    QString ShownTitle() const;

  private:
    TraceToken trace_;
};
