#include "model/DocIndex.h"

#include <algorithm>

const std::vector<int16_t>* DocIndex::Find(int16_t item) const {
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
    if (!list) list.emplace();
}

void DocIndex::addNewDoc(int16_t item, int16_t doc) {
    if (item < 1) return;
    Create(item);
    std::vector<int16_t>& docs = *lists_[static_cast<size_t>(item)];
    // Documents come in ascending order, so the usual case appends. `last_` holds the highest
    // document listed (0 for none), which spares a trip to the list's far end.
    int16_t& last = last_[static_cast<size_t>(item)];
    if (last < doc || docs.empty()) {
        docs.push_back(doc);
        last = doc;
        return;
    }
    auto at = std::lower_bound(docs.begin(), docs.end(), doc);
    if (*at != doc) docs.insert(at, doc);
}
