#include "model/ADJVertex.h"

#include "model/BinaryReader.h"
#include "model/BinaryWriter.h"
#include "model/ModelError.h"

namespace {
// A vertex reference carries the type code of a 16-bit integer before the number.
constexpr int16_t kReferenceType = 2;

void WriteList(BinaryWriter& out, const QVector<int16_t>& list) {
    out.WriteInt16(static_cast<int16_t>(list.size()));
    for (int16_t v : list) {
        out.WriteInt16(kReferenceType);
        out.WriteInt16(v);
    }
}

QVector<int16_t> ReadList(BinaryReader& in, const char* field) {
    int16_t count = in.ReadCount(field);
    QVector<int16_t> list;
    list.reserve(count);
    for (int16_t i = 0; i < count; ++i) {
        int16_t type = in.ReadInt16(field);
        if (type != kReferenceType)
            throw ModelError(
                QStringLiteral("Vertex reference of type %1 in %2").arg(type).arg(QLatin1String(field)));
        list.append(in.ReadInt16(field));
    }
    return list;
}
} // namespace

void ADJVertex::Save(BinaryWriter& out) const {
    out.WriteInt16(VertexID);
    WriteList(out, predecessors_);
    WriteList(out, successors_);
}

void ADJVertex::Load(BinaryReader& in) {
    int16_t id = in.ReadInt16("vertex number");
    QVector<int16_t> predecessors = ReadList(in, "predecessor list");
    QVector<int16_t> successors = ReadList(in, "successor list");
    VertexID = id;
    predecessors_ = std::move(predecessors);
    successors_ = std::move(successors);
}
