// The model table: 2048 records that never move and are never freed while the
// table lives, and the public pointer array of the registered ones.
//
// Records [0, size()) are taken, the others free: that one count answers both the
// free-record search and every lookup, and a record becomes visible (name, narrow
// name and all values at once) only when the count is published with release order
// after it was completely written. Readers take no lock.
//
// Writers: the registration pass (load time, before any reader) and run-time
// additions (network, GenTL and PCIe discovery, any thread), serialised by
// `append_mutex_`, the table's only lock. Nothing else writes a record, except the
// load step's scaling of USB transfer sizes through ForEach before any camera exists.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "catalogue/model_family.h"
#include "catalogue/model_record.h"

namespace ostrel {

class ModelTable {
 public:
  ModelTable() = default;
  ModelTable(const ModelTable&) = delete;
  ModelTable& operator=(const ModelTable&) = delete;

  // One registration: stores the seed in the first free record, derives it and lists
  // it in the public pointer array. Answers false (with an error line) when the table
  // is full or the derivation refuses the values; nothing is registered then.
  // The record points into `seed` (display name) and at its texts and table, so the
  // seed must outlive the table: the catalogue's seeds are constant data. The record has
  // no factory yet: the registration pass gives it its family's maker.
  bool Register(const RecordSeed& seed);

  // A run-time record from a camera's self-description: refused (null, error line)
  // when it has more than 16 preview resolutions, no display or narrow name,
  // resolutions without a table, a frame buffer beyond 32 bits, or when the table is
  // full. A record of the same narrow name added meanwhile by another thread is
  // answered instead of a second one. The texts and tables the description points
  // to are copied; the copy has no factory and is not in the public pointer array.
  const ModelRecord* AppendRuntimeModel(const ModelRecord& described, bool hdr);

  // Number of taken records.
  size_t size() const { return count_.load(std::memory_order_acquire); }
  // Record `index`, null when it is free.
  const ModelRecord* at(size_t index) const;
  // The public pointer array: registered records in order, then nulls (one more
  // entry than records, so a walk stops even on a full table).
  const ::ModelInfo* const* public_models() const { return public_.data(); }

  // First record (in index order) with this product id in pid0, pid1 or pid2; 0
  // never matches. Used alone for cameras opened by kernel device name.
  const ModelRecord* FindByProductId(uint16_t pid) const;
  // As a USB device path gives them: null when either id is 0 or the vendor is not
  // 0x0547.
  const ModelRecord* FindByUsbIds(uint16_t vid, uint16_t pid) const;
  // First record whose narrow name equals `cls` (network, GenTL, PCIe cameras).
  const ModelRecord* FindByClass(std::string_view cls) const;
  // The record whose public information is `info`, null for any other pointer.
  const ModelRecord* FindByInfo(const ::ModelInfo* info) const;

  // Visits every taken record for writing, under the append lock.
  void ForEach(const std::function<void(ModelRecord&)>& visit);

 private:
  // Owned copies of what a run-time description pointed to.
  struct RuntimeData {
    std::string name;
    std::string cls;
    std::array<ResolutionEntry, kMaxResolutions> restab{};
    std::array<ExposureEntry, kMaxResolutions> expotab{};
  };

  // Writes `index`'s record from a ready-made one and derives it; on refusal the
  // slot is cleared again. Caller holds the append lock or runs alone at load.
  bool Fill(size_t index, const ModelRecord& values, bool hdr);
  // FindByClass over the first `count` records.
  const ModelRecord* FindByClassIn(std::string_view cls, size_t count) const;

  std::array<ModelRecord, kModelTableSize> records_{};
  std::array<const ::ModelInfo*, kModelTableSize + 1> public_{};
  std::array<std::unique_ptr<RuntimeData>, kModelTableSize> runtime_{};
  size_t runtime_count_ = 0;      // under append_mutex_
  bool runtime_full_said_ = false;  // the refusal is traced once
  std::atomic<size_t> count_{0};
  size_t registered_ = 0;  // entries of public_ in use
  std::mutex append_mutex_;
};

}  // namespace ostrel
