// Queries by key that the device object answers from its model record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "catalogue/model_record.h"
#include "win/hresult.h"

namespace ostrel {

// The capability query: the record's value for `key` ("defres", "deftec",
// "defectnum", "issupportgain", "nosupportbandwidth", ...). "defHdrK", "defHdrB" and
// "defHdrThreshold" answer the record's defaults; an open camera answers its
// pipeline's current values instead.
// Answers S_OK, E_INVALIDARG for an unknown or null key, E_POINTER for a null `value`.
HRESULT QueryModelCapability(const ModelRecord& record, const char* key, int32_t* value);

// The get-by-name query: "cls" (the narrow name, NUL-terminated), "colormatrix"
// (nine doubles), "wbgain" (three uint32_t), "triggertimeout" (three uint32_t).
// Answers S_OK, E_INVALIDARG for an unknown or null key, E_POINTER for a null
// buffer, HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) when `size` bytes cannot
// hold the answer (nothing is written then).
HRESULT GetModelValueByName(const ModelRecord& record, const char* key, void* buffer,
                            size_t size);

}  // namespace ostrel
