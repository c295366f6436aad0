#pragma once

#include "model/StepArena.h"

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <vector>

/// Per-item document index of a workflow: for an agent, task or agent-task number, the numbers of
/// the documents it occurs in, in ascending order, each once. An item has an entry (possibly empty)
/// once it is created.
class DocIndex {
  public:
    using List = std::pmr::vector<int16_t>;

    void Clear() {
        lists_.clear();
        memory_.reset();
        last_.clear();
        pending_.clear();
        counts_ = {};
        sorted_ = {};
    }
    bool Has(int16_t item) const {
        return item >= 1 && static_cast<size_t>(item) < lists_.size() && lists_[static_cast<size_t>(item)];
    }
    /// The item's documents; nullptr when it has no entry.
    const List* Find(int16_t item) const;
    /// Gives the item an empty entry unless it has one.
    void Create(int16_t item);
    /// Whether the document is the latest one listed for the item: registration goes document by
    /// document, so mostly it was just listed, which one look at a compact list tells.
    bool ListedLast(int16_t item, int16_t doc) const {
        return item >= 1 && doc != 0 && static_cast<size_t>(item) < last_.size() &&
               last_[static_cast<size_t>(item)] == doc;
    }
    /// Lists the document for the item (creating its entry), unless it is listed already.
    void AddDoc(int16_t item, int16_t doc) {
        if (item >= 1 && doc != 0 && static_cast<size_t>(item) < last_.size()) {
            int16_t& last = last_[static_cast<size_t>(item)];
            if (last == doc) return;
            // The usual case: a later document for an item with an entry, added to the batch.
            if (last != 0 && last < doc && pending_.size() + 1 < kBatch) {
                last = doc;
                pending_.push_back(static_cast<uint32_t>(item) << 16 | static_cast<uint16_t>(doc));
                return;
            }
        }
        addNewDoc(item, doc);
    }

  private:
    // Pending documents moved over at once: a batch stays in the caches.
    static constexpr size_t kBatch = 16384;

    void addNewDoc(int16_t item, int16_t doc);
    /// Moves the pending documents into their lists, item by item.
    void flush() const;

    // The lists' documents: an import fills them all at once, in memory touched ahead. Declared
    // first, so it goes after the lists.
    std::shared_ptr<StepArena> memory_;
    // Item n at index n. The lists are filled late (see `pending_`), which the readers do not see.
    mutable std::vector<std::optional<List>> lists_;
    std::vector<int16_t> last_; // the highest document listed per item (0: none), compact for the usual test
    // Documents appended in ascending order and not yet in their lists, as item << 16 | document:
    // an import lists each step's agent, task and combination, and a batch moved over grouped by
    // item touches each list once instead of once per document.
    mutable std::vector<uint32_t> pending_;
    // The counting sort's room, kept between batches: taken fresh each time, it came as new pages.
    mutable std::vector<uint32_t> counts_, sorted_;
};
