// The simulated Varnix cameras: one data row per model, and the list that
// VARNIX_SIMULATE names ("v1080;vmono;v4k:busy"; ":static" keeps the pattern still,
// ":busy" lists the camera as held by another process).
#pragma once

#include "varnix.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varnix {

struct ParamRow {
  int32_t id = 0;
  VarnixParamInfo info{};
};

enum class StillKind : uint8_t { kNone, kRaw, kJpeg };

struct ModelRow {
  std::string_view key{};  // the name VARNIX_SIMULATE uses
  std::string_view model{};  // the record's model name
  std::span<const VarnixSize> sizes{};  // the first is streamed
  VarnixSize capture{};    // stills of their own size; 0 x 0: none
  uint32_t fps = 30;
  bool mono = false;       // 8-bit grey frames, chrome-query flag
  uint32_t flags = 0;      // VARNIX_FLAG_*
  uint32_t zone_columns = 0;
  uint32_t zone_rows = 0;
  StillKind still = StillKind::kNone;
  std::span<const uint32_t> codecs{};
  std::span<const ParamRow> params{};  // on top of the colour or mono defaults
};

std::span<const ModelRow> Models();
const ModelRow* FindModel(std::string_view key);

// One camera that VARNIX_SIMULATE plugs in.
struct SimEntry {
  const ModelRow* row = nullptr;
  bool still_pattern = false;  // ":static"
  bool held = false;           // ":busy"
  std::string id;              // "sim<n>-<key>", what Varnix_Open takes
  std::string serial;
  std::string display_name;
};

// Parses a VARNIX_SIMULATE value; unknown models are left out.
std::vector<SimEntry> ParseSimulate(std::string_view list);
// The cameras the environment names now.
std::vector<SimEntry> SimulatedCameras();

// The record of a simulated camera; `known` receives which ids 0..63 it has.
VarnixDeviceInfo BuildRecord(const SimEntry& entry, uint64_t* known);

}  // namespace varnix
