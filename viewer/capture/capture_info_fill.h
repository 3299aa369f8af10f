#pragma once
// The capture record of a picture taken from a live source: the camera values at the
// moment of capture and the metadata texts the user switched on. Filled by one routine
// right after a frame is grabbed or a still arrives; it may run on the engine's
// thread (time-lapse saving), so it reads only what the caller gathered: the published
// copy of the metadata table, the stored image type, and the camera through calls that
// the camera library makes safe from any thread.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "imaging/capture_info.h"
#include "imaging/edition.h"
#include "imaging/metadata_store.h"
#include "vgrab/vgrab.h"

struct FrameInfo;  // ostrel.h

namespace kestrix {

class CameraCalls;

// Model flag bits the record looks at.
inline constexpr uint64_t kModelMonochrome = 0x10;
inline constexpr uint64_t kModelTemperature = 0x400;
inline constexpr uint64_t kModelCoolerTarget = 0x20000;

// The queries of an engine device (kinds 3..6): the family properties and the
// monochrome answer, HRESULT-style (negative: failed), and the DirectShow camera
// control's exposure as a power of two of a second (empty: none). An empty member
// is a query that fails.
struct EngineQueries {
  std::function<int32_t(int32_t id, int32_t* value)> fbs, his, sam;
  std::function<int()> chrome;
  std::function<std::optional<int32_t>()> exposureLog2;
};
// The queries of a running engine handle.
EngineQueries EngineQueriesOf(HVgrab engine);

// A Varnix camera (kind 2): its parameters, its monochrome query and its names.
struct VarnixQueries {
  std::function<int32_t(int32_t id, int32_t* value)> getPara;
  std::function<int32_t(int32_t* on)> getChrome;
  bool chromeQuery = false;  // the device block says get_Chrome answers "monochrome"
  std::string model, serial;
};

// Everything the record is filled from.
struct CaptureInfoSource {
  Edition edition = Edition::kStandard;
  std::shared_ptr<const MetadataFields> metadata;  // null: nothing enabled
  int kind = 0;
  uint32_t family = 0;      // engine devices: 1 FBS, 2 HIS, 3 SAM
  int32_t engineLevel = 0;  // HIS device level, 0 for others
  std::string displayName;
  CameraCalls* camera = nullptr;  // kind 1
  uint64_t modelFlags = 0;
  std::string modelName;
  VarnixQueries varnix;
  EngineQueries engine;
  int32_t digitalBin = 1;
  std::string targetName;  // the current target (astronomy edition)
  std::string imageType;   // "Settings" "ImageType", as the main tool bar stored it
  // The capture time; empty: now.
  std::function<std::time_t()> now;
};

// Fills `info` (zeroed by the caller; null: nothing happens). `frameInfo` is the
// frame information the engine returned with the picture (may be null); `still`: the
// picture came at the still resolution. Failed queries leave their fields zero.
void FillCaptureInfo(const CaptureInfoSource& source, CaptureInfo* info, const FrameInfo* frameInfo, bool still);

// Copies UTF-8 `text` into a field of `size` bytes, cut at a character boundary so the
// terminating zero fits.
void CopyMetadataText(char* field, size_t size, std::string_view text);

}  // namespace kestrix
