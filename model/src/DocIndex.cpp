/*
 * Keeps an ascending list of document numbers without duplicates for each item number. New pairs
 * are first gathered in pending_, while last_ holds the highest document of each item, and flush
 * spreads them over the lists in one pass. Find flushes before it looks, so a reader sees the
 * pairs added so far.
 */
#include "model/DocIndex.h"

#include <algorithm>

const DocIndex::List* DocIndex::Find(int16_t item) const {
    if (!pending_.empty()) flush();
    if (item < 1 || static_cast<size_t>(item) >= lists_.size()) return nullptr;
    const auto& list = lists_[static_cast<size_t>(item)];
    return list ? &*list : nullptr;
}

void DocIndex::Create(int16_t item) {
    if (item < 1) return;
    if (static_cast<size_t>(item) >= lists_.size()) {
        lists_.resize(static_cast<size_t>(item) + 1);
        last_.resize(static_cast<size_t>(item) + 1, 0);
    }
    auto& list = lists_[static_cast<size_t>(item)];
    if (list) return;
    // The list gets only a raw pointer to the arena, which memory_ has to keep alive.
    if (!memory_) memory_ = std::make_shared<StepArena>();
    list.emplace(memory_.get());
}

void DocIndex::addNewDoc(int16_t item, int16_t doc) {
    if (item < 1) return;
    // An item with a document listed has its entry: only a first document looks at the lists.
    if (static_cast<size_t>(item) >= last_.size() || last_[static_cast<size_t>(item)] == 0) Create(item);
    int16_t& last = last_[static_cast<size_t>(item)];
    // Documents come in ascending order, so the usual case appends.
    if (last < doc) {
        last = doc;
        // Item 3 with document 5 is packed as 0x00030005.
        pending_.push_back(static_cast<uint32_t>(item) << 16 | static_cast<uint16_t>(doc));
        if (pending_.size() >= kBatch) flush();
        return;
    }
    // Pending documents must be in the list before it is searched. With 2, 5, 9 listed, 5 is found
    // and dropped, while 7 goes in front of 9 and last stays 9.
    flush();
    List& docs = *lists_[static_cast<size_t>(item)];
    if (docs.empty()) {
        docs.push_back(doc);
        last = doc;
        return;
    }
    auto at = std::lower_bound(docs.begin(), docs.end(), doc);
    if (at == docs.end() || *at != doc) docs.insert(at, doc);
}

void DocIndex::flush() const {
    // A counting sort by item keeps each item's documents in the order they came.
    std::vector<uint32_t>& counts = counts_;
    counts.assign(lists_.size() + 1, 0);
    for (uint32_t entry : pending_)
        ++counts[(entry >> 16) + 1];
    // Afterwards counts[item] is where the item's run starts: for items 2, 1, 2 item 1 starts at 0
    // and item 2 at 1.
    for (size_t i = 1; i < counts.size(); ++i)
        counts[i] += counts[i - 1];
    std::vector<uint32_t>& sorted = sorted_;
    sorted.resize(pending_.size());
    for (uint32_t entry : pending_)
        sorted[counts[entry >> 16]++] = entry;
    for (size_t at = 0; at < sorted.size();) {
        const uint32_t item = sorted[at] >> 16;
        List& docs = *lists_[item];
        size_t end = at;
        while (end < sorted.size() && sorted[end] >> 16 == item)
            ++end;
        // At least doubling keeps many small batches from reallocating each time.
        if (docs.size() + (end - at) > docs.capacity())
            docs.reserve(std::max(docs.size() + (end - at), 2 * docs.capacity()));
        for (; at < end; ++at)
            docs.push_back(static_cast<int16_t>(sorted[at] & 0xFFFF));
    }
    pending_.clear();
}
