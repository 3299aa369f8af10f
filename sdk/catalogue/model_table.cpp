#include "catalogue/model_table.h"

#include <cstring>
#include <utility>

#include "base/log/trace_log.h"
#include "catalogue/complete_model_info.h"

namespace ostrel {
namespace {

ModelRecord RecordFromSeed(const RecordSeed& seed) {
  ModelRecord record;
  record.info.name = seed.name.c_str();
  record.info.preview = seed.preview;
  record.pid0 = seed.pid0;
  record.pid1 = seed.pid1;
  record.pid2 = seed.pid2;
  record.cls = seed.cls.c_str();
  record.family = seed.key;
  record.restab = seed.restab.data();
  record.expotab = seed.expotab.empty() ? nullptr : seed.expotab.data();
  const ModelValues& v = seed.values;
#define OSTREL_STORE_INFO(type, name) record.info.name = v.name;
  OSTREL_MODEL_INFO_VALUES(OSTREL_STORE_INFO)
#undef OSTREL_STORE_INFO
#define OSTREL_STORE_RECORD(type, name) record.name = v.name;
  OSTREL_MODEL_RECORD_VALUES(OSTREL_STORE_RECORD)
#undef OSTREL_STORE_RECORD
  return record;
}

bool MatchesProductId(const ModelRecord& record, uint16_t pid) {
  return pid != 0 && (record.pid0 == pid || record.pid1 == pid || record.pid2 == pid);
}

}  // namespace

const ModelRecord* ModelTable::at(size_t index) const {
  return index < size() ? &records_[index] : nullptr;
}

bool ModelTable::Fill(size_t index, const ModelRecord& values, bool hdr) {
  ModelRecord& record = records_[index];
  record = values;
  if (CompleteModelInfo(record, hdr)) return true;
  record = ModelRecord{};
  return false;
}

bool ModelTable::Register(const RecordSeed& seed) {
  std::lock_guard<std::mutex> lock(append_mutex_);
  const size_t index = count_.load(std::memory_order_relaxed);
  if (index >= kModelTableSize) {
    OSTREL_TRACE_ERROR("%s: %s, model table full", "RegisterModel", seed.name.c_str());
    return false;
  }
  if (!Fill(index, RecordFromSeed(seed), seed.hdr)) return false;
  public_[registered_++] = &records_[index].info;
  count_.store(index + 1, std::memory_order_release);
  return true;
}

const ModelRecord* ModelTable::AppendRuntimeModel(const ModelRecord& described, bool hdr) {
  const uint32_t preview = described.info.preview;
  if (described.info.name == nullptr || described.cls == nullptr || described.cls[0] == '\0' ||
      preview > kMaxResolutions || (preview > 0 && described.restab == nullptr)) {
    OSTREL_TRACE_ERROR("%s: %s, preview = %u, refused", "AppendModel",
                       described.cls != nullptr ? described.cls : "(null)", preview);
    return nullptr;
  }

  std::lock_guard<std::mutex> lock(append_mutex_);
  const size_t index = count_.load(std::memory_order_relaxed);
  // Two threads that meet the same unknown model share the first one's record.
  if (const ModelRecord* existing = FindByClassIn(described.cls, index)) return existing;
  if (index >= kModelTableSize) {
    OSTREL_TRACE_ERROR("%s: %s, model table full", "AppendModel", described.cls);
    return nullptr;
  }
  if (runtime_count_ >= kRuntimeModelLimit) {
    if (!std::exchange(runtime_full_said_, true)) {
      OSTREL_TRACE_ERROR("%s: %s, %u run-time models, refused (said once)", "AppendModel", described.cls,
                         unsigned(runtime_count_));
    }
    return nullptr;
  }

  auto data = std::make_unique<RuntimeData>();
  data->name = described.info.name;
  data->cls = described.cls;
  for (uint32_t i = 0; i < preview; ++i) data->restab[i] = described.restab[i];
  if (described.expotab != nullptr)
    for (uint32_t i = 0; i < preview; ++i) data->expotab[i] = described.expotab[i];

  ModelRecord values = described;
  values.factory = nullptr;
  values.info.name = data->name.c_str();
  values.cls = data->cls.c_str();
  values.family = nullptr;  // a caller's pointer would not live as long as the record
  values.restab = data->restab.data();
  values.expotab = described.expotab != nullptr ? data->expotab.data() : nullptr;
  // What the derivation computes starts from nothing; presets of framesize and
  // blocksize stay.
  std::memset(values.info.res, 0, sizeof values.info.res);
  values.info.reserved = 0;
  values.maxwidth = values.maxheight = values.defectnum = 0;
  values.maxbitdepth = 0;
  values.legacy = {};

  if (!Fill(index, values, hdr)) return nullptr;
  runtime_[index] = std::move(data);
  ++runtime_count_;
  count_.store(index + 1, std::memory_order_release);
  return &records_[index];
}

const ModelRecord* ModelTable::FindByProductId(uint16_t pid) const {
  const size_t count = size();
  for (size_t i = 0; i < count; ++i)
    if (MatchesProductId(records_[i], pid)) return &records_[i];
  return nullptr;
}

const ModelRecord* ModelTable::FindByUsbIds(uint16_t vid, uint16_t pid) const {
  if (vid != kModelVendorId || pid == 0) return nullptr;
  return FindByProductId(pid);
}

const ModelRecord* ModelTable::FindByClass(std::string_view cls) const {
  return FindByClassIn(cls, size());
}

const ModelRecord* ModelTable::FindByClassIn(std::string_view cls, size_t count) const {
  for (size_t i = 0; i < count; ++i)
    if (records_[i].cls != nullptr && cls == records_[i].cls) return &records_[i];
  return nullptr;
}

const ModelRecord* ModelTable::FindByInfo(const ::ModelInfo* info) const {
  const size_t count = size();
  for (size_t i = 0; i < count; ++i)
    if (&records_[i].info == info) return &records_[i];
  return nullptr;
}

void ModelTable::ForEach(const std::function<void(ModelRecord&)>& visit) {
  std::lock_guard<std::mutex> lock(append_mutex_);
  const size_t count = count_.load(std::memory_order_relaxed);
  for (size_t i = 0; i < count; ++i) visit(records_[i]);
}

}  // namespace ostrel
