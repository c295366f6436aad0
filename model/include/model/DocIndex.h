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
    /// Lists the document for the item (creating its entry), unless it is listed already.
    void AddDoc(int16_t item, int16_t doc);

  private:
    std::vector<std::optional<std::vector<int16_t>>> lists_; // item n at index n
    std::vector<int16_t> last_; // the last document listed per item, kept compact for the usual test
};
