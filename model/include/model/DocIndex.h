#pragma once

#include <cstdint>
#include <optional>
#include <vector>

/// Per-item document index of a workflow: for an agent, task or agent-task number, the numbers of
/// the documents it occurs in, in ascending order, each once. An item has an entry (possibly empty)
/// once it is created.
class DocIndex {
  public:
    void Clear() {
        lists_.clear();
        last_.clear();
    }
    bool Has(int16_t item) const { return Find(item) != nullptr; }
    /// The item's documents; nullptr when it has no entry.
    const std::vector<int16_t>* Find(int16_t item) const;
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
        if (!ListedLast(item, doc)) addNewDoc(item, doc);
    }

  private:
    void addNewDoc(int16_t item, int16_t doc);

    std::vector<std::optional<std::vector<int16_t>>> lists_; // item n at index n
    std::vector<int16_t> last_; // the last document listed per item, kept compact for the usual test
};
