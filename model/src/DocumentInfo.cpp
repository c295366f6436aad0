/*
 * Creates documents on the heap or inside a shared arena, and writes and reads them in one fixed
 * field order: type, job, both dates, number, then the graph. Save and Load must keep to the same
 * order.
 */
#include "model/DocumentInfo.h"

#include "model/BinaryReader.h"
#include "model/BinaryWriter.h"
#include "model/ModelError.h"
#include "model/ProgramTexts.h"
#include "model/ReasonTexts.h"
#include "model/StepArena.h"
#include "model/StringHelpers.h"

#include <cmath>
#include <new>
#include <utility>

DocumentPtr DocumentInfo::New(const std::shared_ptr<StepArena>& arena) {
    if (!arena) return DocumentPtr(new DocumentInfo());
    // Taken memory stays the arena's, so a failing constructor leaves nothing to give back.
    void* memory = arena->allocate(sizeof(DocumentInfo), alignof(DocumentInfo));
    // The deleter holds the arena, so the arena lives at least as long as the document placed in
    // it.
    return DocumentPtr(new (memory) DocumentInfo(), DocumentRelease{arena});
}

void DocumentRelease::operator()(DocumentInfo* doc) const noexcept {
    // In an arena only the destructor runs, because the memory was never taken with new.
    if (arena)
        doc->~DocumentInfo();
    else
        delete doc;
}

void DocumentInfo::Save(BinaryWriter& out) const {
    out.WriteCountedString(WFType);
    out.WriteCountedString(WFJob);
    out.WriteDouble(created_);
    out.WriteDouble(modified_);
    out.WriteInt32(ID);
    if (UpdatedBy) {
        UpdatedBy->Save(out);
    } else {
        // Load reads a graph in every case, so a document without one still writes something in
        // its place.
        out.WriteInt16(0); // no steps
        out.WriteInt16(0); // no vertices
    }
}

void DocumentInfo::Load(BinaryReader& in) {
    DocumentLoad alone;
    Load(in, alone);
}

namespace {
// Documents share a handful of types: one string per type instead of one per document.
constexpr size_t kSharedTypes = 64;

QString TypeText(QByteArrayView bytes, DocumentLoad& shared) {
    for (const auto& [stored, text] : shared.types)
        if (stored == bytes) return text;
    QString text = DecodeFileText(bytes);
    // Once 64 types are stored, further ones are still decoded but no longer remembered.
    if (shared.types.size() < kSharedTypes) shared.types.emplace_back(bytes.toByteArray(), text);
    return text;
}
} // namespace

void DocumentInfo::Load(BinaryReader& in, DocumentLoad& shared) {
    QString type = TypeText(in.ReadCountedBytes(FileField::DocumentType), shared);
    QString job = in.ReadCountedString(FileField::DocumentJob);
    double created = in.ReadDouble(FileField::CreationDate);
    double modified = in.ReadDouble(FileField::ModificationDate);
    if (!std::isfinite(created) || !std::isfinite(modified))
        throw ModelError(ResString(ReasonText::DocumentDateNotNumber));
    int32_t id = in.ReadInt32(FileField::NoteId);
    auto graph = ADJList::MakeShared(shared.arena);
    graph->Load(in);

    // The document is changed only from here on: if a read above throws, it keeps its old content.
    WFType = std::move(type);
    WFJob = std::move(job);
    created_ = created;
    modified_ = modified;
    ID = id;
    UpdatedBy = std::move(graph);
}
