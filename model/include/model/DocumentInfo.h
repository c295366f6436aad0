#pragma once

#include "model/ADJList.h"
#include "model/TraceToken.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class BinaryReader;
class BinaryWriter;
class DocumentInfo;
class StepArena;

/// Releases a document record: one made on the heap is deleted, one made in an arena is only
/// destroyed, and the arena it holds goes after it.
struct DocumentRelease {
    std::shared_ptr<StepArena> arena; ///< none for a record on the heap
    void operator()(DocumentInfo* doc) const noexcept;
};
using DocumentPtr = std::unique_ptr<DocumentInfo, DocumentRelease>;

/// What the documents of one analysis file share as they are read: the arena their step graphs
/// lie in, and the texts of the few case types, each read once.
struct DocumentLoad {
    std::shared_ptr<StepArena> arena;
    std::vector<std::pair<QByteArray, QString>> types; ///< the bytes as stored, and their text
};

/// One document of a workflow with its step graph. Dates are day counts since 30 December 1899
/// (fraction = time of day); 0 is no date.
class DocumentInfo {
  public:
    static constexpr const char* kTraceName = "DocumentInfo";

    DocumentInfo() = default;
    /// A new record in the arena's memory (an import's records lie together in huge pages), or on
    /// the heap without an arena.
    static DocumentPtr New(const std::shared_ptr<StepArena>& arena = nullptr);

    std::shared_ptr<ADJList> UpdatedBy; ///< the step graph; none at creation
    bool Selected = true;               ///< takes part in graphs and statistics
    QString WFType;
    QString WFJob;
    int32_t ID = 0; ///< note ID

    /// Writes type, job, dates, note ID and the step graph (an absent graph as an empty one).
    void Save(BinaryWriter& out) const;
    /// Reads what `Save` writes into a new step graph; a short or damaged record fails with a
    /// `ModelError` and leaves the document as it was.
    void Load(BinaryReader& in);
    /// The same, with the graph in the load's arena and a type text shared with earlier documents.
    void Load(BinaryReader& in, DocumentLoad& shared);

    double Modified() const { return modified_; }
    void SetModified(double date) { modified_ = date; }
    double Created() const { return created_; }
    void SetCreated(double date) { created_ = date; }

  private:
    FixedTraceToken<DocumentInfo> trace_;
    double created_ = 0.0;
    double modified_ = 0.0;
};
