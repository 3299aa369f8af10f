// The region-of-interest slots of the camera object: one region or a list, checked
// against the binned resolution, mirrored for sensors read upside down, the single
// region stored per resolution in the configuration, and applied by restarting the
// stream when it runs.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/plbase/plbase.h"
#include "base/sensor/roi.h"
#include "base/sensor/cam.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_pipeline.h"

namespace ostrel {

namespace {

// The configuration keys of a region: with one binning mode the resolution index
// names them, with several the bin factors as well.
struct RoiKeys {
  char roi[48], x[48], width[48], y[48], height[48];
};

RoiKeys MakeRoiKeys(bool by_bin, unsigned resolution, unsigned bin_x, unsigned bin_y) {
  RoiKeys k{};
  const char* suffix = by_bin ? "%u%u%u" : "%u";
  char fmt[32];
  const struct {
    char* out;
    const char* name;
  } keys[] = {{k.roi, "roi"}, {k.x, "xOffset"}, {k.width, "xWidth"}, {k.y, "yOffset"}, {k.height, "yHeight"}};
  for (const auto& key : keys) {
    std::snprintf(fmt, sizeof fmt, "%s%s", key.name, suffix);
    std::snprintf(key.out, sizeof k.roi, fmt, resolution, bin_x, bin_y);
  }
  return k;
}

bool Odd(uint32_t v) { return (v & 1u) != 0; }

}  // namespace

HRESULT BaseImpl::put_Roi(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  OSTREL_TRACE("%s: %u, %u, %u, %u", "put_Roi", x, y, width, height);
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if (base == nullptr || device_ == nullptr) return E_NOTIMPL;
  if (Odd(x) || Odd(y) || Odd(width) || Odd(height)) return E_INVALIDARG;
  if (uint64_t(width) * height == 0 && (width != 0 || height != 0)) return E_INVALIDARG;
  const uint32_t full_w = base->BinnedWidth(), full_h = base->BinnedHeight();
  if (x != 0 || y != 0 || width != 0) {
    if (width < 8 || height < 8) return E_INVALIDARG;
    if (uint64_t(x) + width > full_w || uint64_t(y) + height > full_h) return E_INVALIDARG;
  }
  // A change restarts the stream, which joins the worker threads.
  if (started() && OnWorkerThread()) return kWrongThread;

  const bool wanted = x != 0 || y != 0 || !((width == full_w && height == full_h) || (width == 0 && height == 0));
  RoiRect rect{};
  if (wanted) {
    // In the picture's rows, top row first, as the frames come: the rows the sensor
    // reads out first, whatever the upside-down option makes of a picture's memory.
    rect = {int32_t(x), int32_t(y), int32_t(x + width), int32_t(y + height)};
  }
  if (config_->source_kind() != 0 && !config_->god) {
    const RoiKeys keys = MakeRoiKeys(device_->GetBinningList().count >= 2, base->m_resolution,
                                     device_->m_bin_x.load(), device_->m_bin_y.load());
    if (wanted) {
      config_->CfgPutInt(keys.roi, base->m_resolution);
      config_->CfgPutUInt(keys.x, x);
      config_->CfgPutUInt(keys.width, width);
      config_->CfgPutUInt(keys.y, y);
      config_->CfgPutUInt(keys.height, height);
    } else {
      config_->CfgPutInt(keys.roi, -1);
    }
  }

  return ApplyRegionChange(base->SetRoi(rect), "put_Roi");
}

void BaseImpl::RestoreRoi() {
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if (base == nullptr || device_ == nullptr || config_->source_kind() == 0 || config_->god) return;
  const RoiKeys keys = MakeRoiKeys(device_->GetBinningList().count >= 2, base->m_resolution,
                                   device_->m_bin_x.load(), device_->m_bin_y.load());
  // A region stored for another resolution does not fit this one.
  if (config_->CfgGetInt(keys.roi, -1) != int32_t(base->m_resolution)) return;
  const int32_t x = config_->CfgGetInt(keys.x, 0), width = config_->CfgGetInt(keys.width, 0);
  const int32_t y = config_->CfgGetInt(keys.y, 0), height = config_->CfgGetInt(keys.height, 0);
  if (x < 0 || y < 0 || width < 0 || height < 0) return;
  // put_Roi checks the stored values like a caller's: an edited file cannot set a bad region.
  put_Roi(uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height));
}

HRESULT BaseImpl::ApplyRegionChange(bool changed, const char* tag) {
  ControlScope control(control_);
  if (!started()) return changed ? S_OK : S_FALSE;
  if (!changed) return S_FALSE;
  stopStep();
  // The grab thread may have written the new region before it stopped and taken the
  // mark: the restart writes it again, so the frame timing that follows from it (the
  // precise frame rate) is set whichever thread got there first.
  if (device_ != nullptr) device_->m_roi_changed = 1;
  // Corrections measured on another region no longer fit the frame.
  ResetCorrections();
  const HRESULT hr = startStep(false);
  if (FAILED(hr)) return hr;
  OSTREL_TRACE("%s: ok", tag);
  return S_OK;
}

HRESULT BaseImpl::put_RoiN(const uint32_t* x, const uint32_t* y, const uint32_t* width, const uint32_t* height,
                           uint32_t count) {
  const uint16_t most = record_ != nullptr ? record_->roinum : 0;
  if (most == 0) {
    OSTREL_TRACE("%s: notimpl", "put_RoiN");
    return E_NOTIMPL;
  }
  OSTREL_TRACE("%s: Num = %u", "put_RoiN", count);
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if (base == nullptr || device_ == nullptr) return E_NOTIMPL;
  std::vector<RoiRect> rects;
  RoiRect bounding{};
  if (count != 0) {
    if (x == nullptr || y == nullptr || width == nullptr || height == nullptr) return E_POINTER;
    if (count > most) {
      OSTREL_TRACE("%s: num too big, %u > %hu", "put_RoiN", count, most);
      return E_INVALIDARG;
    }
    const uint32_t full_w = base->BinnedWidth(), full_h = base->BinnedHeight();
    rects.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
      OSTREL_TRACE("%s: %u = [%u, %u, %u, %u]", "put_RoiN", i, x[i], y[i], width[i], height[i]);
      if (width[i] == 0 || height[i] == 0 || uint64_t(x[i]) + width[i] > full_w ||
          uint64_t(y[i]) + height[i] > full_h)
        return E_INVALIDARG;
      RoiRect& r = rects[i];
      r = {int32_t(x[i]), int32_t(y[i]), int32_t(x[i] + width[i]), int32_t(y[i] + height[i])};
    }
    const HRESULT checked = device_->CheckRoiList(&bounding, rects.data(), count);
    if (checked < 0) return checked;
  }
  // PCIe and GenTL parts write regions themselves, as column and row lists.
  const bool as_grid = (ModelFlags() & kFlagPcieGenTL) != 0;
  std::vector<EdgePair> columns, rows;
  if (as_grid && count != 0) {
    const HRESULT split = SplitRoiGrid(rects.data(), count, columns, rows);
    if (split < 0) return split;
  }
  if (started() && OnWorkerThread()) return kWrongThread;
  if (as_grid) {
    bool changed = false;
    if (columns != device_->m_roi_columns || rows != device_->m_roi_rows) {
      base->SetRoiList(bounding, rects.data(), count);
      device_->m_roi_columns = std::move(columns);
      device_->m_roi_rows = std::move(rows);
      changed = true;
    }
    return ApplyRegionChange(changed, "put_RoiN");
  }
  return ApplyRegionChange(base->SetRoiList(bounding, rects.data(), count), "put_RoiN");
}

HRESULT BaseImpl::get_Roi(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) {
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if (base == nullptr || device_ == nullptr) return E_NOTIMPL;
  const uint32_t full_w = base->BinnedWidth(), full_h = base->BinnedHeight();
  RoiRect rect = device_->Roi();
  if (rect.right <= rect.left || rect.bottom <= rect.top) rect = {0, 0, int32_t(full_w), int32_t(full_h)};
  if (x != nullptr) *x = uint32_t(rect.left);
  if (y != nullptr) *y = uint32_t(rect.top);
  if (width != nullptr) *width = uint32_t(rect.right - rect.left);
  if (height != nullptr) *height = uint32_t(rect.bottom - rect.top);
  return S_OK;
}

}  // namespace ostrel
