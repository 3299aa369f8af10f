// Model look-ups of the camera object: the library's model table first, then the
// records of simulated cameras (only while OSTREL_SIMULATE plugs simulated devices
// into the library) and the records a test adds. The extra records are never part of
// the model table: Ostrel_all_Model and the catalogue's look-ups do not list them.
#pragma once

#include <cstdint>
#include <span>

#include "catalogue/model_record.h"

namespace ostrel {

// First record with `product_id` among its three product ids; null when none.
const ModelRecord* FindCameraModel(uint16_t product_id);
// The record whose public information is `info`.
const ModelRecord* FindCameraRecord(const ::ModelInfo* info);

// Tests: records consulted after the model table (not owned; empty to remove).
void SetExtraModelsForTesting(std::span<const ModelRecord> records);

}  // namespace ostrel
