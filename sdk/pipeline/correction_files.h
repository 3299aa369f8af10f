// Correction files (.dfc, .ffc, .fpnc): one little-endian layout for the three
// corrections: a 16-byte format GUID (Microsoft binary order), width and height (u32),
// the bit depth of the pipeline that wrote it (u8), then one plane (raw frames) or
// three planes red, green, blue (RGB input) of width x height samples: u8 or u16 dark
// values (8-bit or 16-bit pipeline), u32 flat-field gains (4096 = 1.0), i32 offsets.
//
// Imports read the whole file into new tables first and swap them in under the
// correction's mutex, so a bad file changes nothing. Exports write a temporary file
// next to the target and rename it over the target only when it is complete.
#pragma once

#include <cstdint>

#include "pipeline/corrections.h"
#include "pipeline/pipeline.h"

namespace ostrel {

// S_OK; S_FALSE when tables were ready already (replaced); E_INVALIDARG for a file that
// cannot be opened or read, or whose identifier, size or bit depth differs;
// E_UNEXPECTED for a pixel format without correction files. `path` is UTF-8.
HRESULT PL_DfcImport(Pipeline* p, const char* path, int32_t width, int32_t height);
HRESULT PL_FfcImport(Pipeline* p, const char* path, int32_t width, int32_t height);
HRESULT PL_FpncImport(Pipeline* p, const char* path, int32_t width, int32_t height);
// S_OK; E_UNEXPECTED when no table is ready (or none of this size); E_INVALIDARG when
// the file cannot be created; E_FAIL when writing fails.
HRESULT PL_DfcExport(Pipeline* p, const char* path, int32_t width, int32_t height);
HRESULT PL_FfcExport(Pipeline* p, const char* path, int32_t width, int32_t height);
HRESULT PL_FpncExport(Pipeline* p, const char* path, int32_t width, int32_t height);

}  // namespace ostrel
