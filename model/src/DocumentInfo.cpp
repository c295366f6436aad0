#include "model/DocumentInfo.h"

#include "model/BinaryReader.h"
#include "model/BinaryWriter.h"
#include "model/ModelError.h"
#include "model/StepArena.h"

#include <cmath>
#include <new>
#include <utility>

DocumentPtr DocumentInfo::New(const std::shared_ptr<StepArena>& arena) {
    if (!arena) return DocumentPtr(new DocumentInfo());
    // Taken memory stays the arena's, so a failing constructor leaves nothing to give back.
    void* memory = arena->allocate(sizeof(DocumentInfo), alignof(DocumentInfo));
    return DocumentPtr(new (memory) DocumentInfo(), DocumentRelease{arena});
}

void DocumentRelease::operator()(DocumentInfo* doc) const noexcept {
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
        out.WriteInt16(0); // no steps
        out.WriteInt16(0); // no vertices
    }
}

void DocumentInfo::Load(BinaryReader& in) {
    QString type = in.ReadCountedString("document type");
    QString job = in.ReadCountedString("document job");
    double created = in.ReadDouble("creation date");
    double modified = in.ReadDouble("modification date");
    if (!std::isfinite(created) || !std::isfinite(modified))
        throw ModelError(QStringLiteral("Document date is not a number"));
    int32_t id = in.ReadInt32("note ID");
    auto graph = std::make_shared<ADJList>();
    graph->Load(in);

    WFType = std::move(type);
    WFJob = std::move(job);
    created_ = created;
    modified_ = modified;
    ID = id;
    UpdatedBy = std::move(graph);
}
