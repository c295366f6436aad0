#include "model/ADJVertex.h"

#include "model/BinaryReader.h"
#include "model/BinaryWriter.h"
#include "model/ModelError.h"
#include "model/ProgramTexts.h"
#include "model/ReasonTexts.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <utility>

namespace {
// A vertex reference carries the type code of a 16-bit integer before the number.
constexpr int16_t kReferenceType = 2;

void WriteList(BinaryWriter& out, const VertexList& list) {
    out.WriteInt16(static_cast<int16_t>(list.size()));
    for (int16_t v : list) {
        out.WriteInt16(kReferenceType);
        out.WriteInt16(v);
    }
}

// Reads a list into `list`. A list that lies whole in memory is decoded in one go.
void ReadList(BinaryReader& in, FileField field, VertexList& list) {
    const int16_t count = in.ReadCount(field);
    auto wrongType = [field](int16_t type) {
        throw ModelError(ResString(ReasonText::ReferenceType).arg(type).arg(FieldText(field)));
    };
    if (const char* at = in.Take(qsizetype{count} * 4)) {
        int16_t* numbers = list.resize(count);
        for (int16_t i = 0; i < count; ++i, at += 4) {
            const auto type = qFromLittleEndian<int16_t>(at);
            if (type != kReferenceType) wrongType(type);
            numbers[i] = qFromLittleEndian<int16_t>(at + 2);
        }
        return;
    }
    list.resize(0);
    for (int16_t i = 0; i < count; ++i) {
        const int16_t type = in.ReadInt16(field);
        if (type != kReferenceType) wrongType(type);
        list.append(in.ReadInt16(field));
    }
}
} // namespace

VertexList::VertexList(VertexList&& other) noexcept {
    take(other);
}

// Steals the other list's entries (its heap block or a copy of its inline ones) and leaves it empty.
void VertexList::take(VertexList& other) noexcept {
    size_ = other.size_;
    capacity_ = other.capacity_;
    std::memcpy(slots_, other.slots_, sizeof slots_); // the entries, or the block's address
    other.size_ = 0;
    other.capacity_ = kInline;
}

VertexList& VertexList::operator=(const VertexList& other) {
    if (this != &other) assign(other.begin(), other.size_);
    return *this;
}

VertexList& VertexList::operator=(VertexList&& other) noexcept {
    if (this == &other) return *this;
    release();
    take(other);
    return *this;
}

void VertexList::release() {
    if (onHeap()) delete[] heap();
    size_ = 0;
    capacity_ = kInline;
}

void VertexList::append(int16_t v) {
    if (size_ == capacity_) {
        if (size_ == 32767) throw ModelError(ResString(ReasonText::TooManyEdges));
        const auto grown = static_cast<uint16_t>(std::min(2 * capacity_, 32767));
        auto* numbers = new int16_t[grown];
        std::memcpy(numbers, begin(), static_cast<size_t>(size_) * sizeof(int16_t));
        if (onHeap()) delete[] heap();
        setHeap(numbers);
        capacity_ = grown;
    }
    (onHeap() ? heap() : slots_)[size_++] = v;
}

int16_t* VertexList::regrow(int count) {
    if (count < 0 || count > 32767) throw ModelError(ResString(ReasonText::TooManyEdges));
    auto* grown = new int16_t[static_cast<size_t>(count)];
    release();
    setHeap(grown);
    capacity_ = static_cast<uint16_t>(count);
    size_ = static_cast<uint16_t>(count);
    return grown;
}

void VertexList::assign(const int16_t* numbers, int count) {
    if (count > 32767) throw ModelError(ResString(ReasonText::TooManyEdges));
    if (count > capacity_) {
        auto* grown = new int16_t[static_cast<size_t>(count)];
        release();
        setHeap(grown);
        capacity_ = static_cast<uint16_t>(count);
    }
    if (count > 0)
        std::memmove(onHeap() ? heap() : slots_, numbers, static_cast<size_t>(count) * sizeof(int16_t));
    size_ = static_cast<uint16_t>(count);
}

void ADJVertex::Save(BinaryWriter& out) const {
    out.WriteInt16(VertexID);
    WriteList(out, predecessors_);
    WriteList(out, successors_);
}

void ADJVertex::Load(BinaryReader& in) {
    // Read aside, so a damaged record leaves this one as it was; the usual short lists take no
    // memory of their own and move over as a copy of their bytes.
    VertexList predecessors, successors;
    int16_t id = in.ReadInt16(FileField::VertexNumber);
    ReadList(in, FileField::PredecessorList, predecessors);
    ReadList(in, FileField::SuccessorList, successors);
    VertexID = id;
    predecessors_ = std::move(predecessors);
    successors_ = std::move(successors);
}

void ADJVertex::LoadFresh(BinaryReader& in) {
    VertexID = in.ReadInt16(FileField::VertexNumber);
    ReadList(in, FileField::PredecessorList, predecessors_);
    ReadList(in, FileField::SuccessorList, successors_);
}
