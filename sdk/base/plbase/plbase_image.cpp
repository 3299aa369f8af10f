// Colour, curve, geometry and correction switches that pass to the pipeline, the
// level-range query, HDR defaults and the region operations kept for the sensor.
#include <algorithm>
#include <cstring>

#include "base/log/trace_log.h"
#include "base/plbase/pixel_formats.h"
#include "base/plbase/plbase.h"
#include "pipeline/corrections.h"

namespace ostrel {

namespace {
constexpr double kMatrixEpsilon = 1.1920928955078125e-7;  // 2^-23
}  // namespace

void PlBase::PlbApplyInitWbGain() {
  const PipelineRef p = pipeline();
  if (p == nullptr || int32_t(m_init_wb_gain[0]) <= 0) return;
  int32_t gains[3] = {256, 256, 256};
  if (m_apply_init_gains != 0) {
    for (int i = 0; i < 3; ++i) gains[i] = int32_t(m_init_wb_gain[i]);
  }
  PL_SetInitWbGain(p, gains);
}

void PlBase::PlbApplyColorMatrix() {
  const PipelineRef p = pipeline();
  if (p == nullptr || !(m_color_matrix[0] > kMatrixEpsilon)) return;
  double matrix[9];
  MatrixToApply(matrix);
  PL_SetColorMatrix(p, matrix);
}

int32_t PlBase::PlbGetCurve() const {
  const PipelineRef p = pipeline();
  if (m_model->supportcurve == 0 || p == nullptr) return 0;
  const uint32_t flags = PL_ReadSettings(*p, [](const PlSettings& s) { return s.Flags; });
  if ((flags & kPlFlagToneMap1) != 0) return 1;
  return (flags & kPlFlagToneMap2) != 0 ? 2 : 0;
}

HRESULT PlBase::PL_SetCurve(int32_t mode) {
  const PipelineRef p = pipeline();
  if (p == nullptr) return E_UNEXPECTED;
  // The pipeline rebuilds the curve, handing it to the camera where the camera applies it.
  return ostrel::PL_SetCurve(p, mode);
}

HRESULT PlBase::PL_SetRotate(int32_t angle) {
  const PipelineRef p = pipeline();
  if (p == nullptr) return E_UNEXPECTED;
  return ostrel::PL_SetRotate(p, angle);
}

bool PlBase::PlbIsRotated90() const {
  const PipelineRef p = pipeline();
  if (p == nullptr) return false;
  const uint32_t flags = PL_ReadSettings(*p, [](const PlSettings& s) { return s.Flags; });
  return (flags & (kPlFlagRotate90 | kPlFlagRotate270)) != 0;
}

HRESULT PlBase::PlbSetVignet(bool on) {
  const PipelineRef p = pipeline();
  if (p == nullptr) return E_UNEXPECTED;
  PL_SetVignetEnable(p, on);
  return S_OK;
}

HRESULT PlBase::OnceCorrection(int which) {
  static constexpr const char* kTags[3] = {"OnceFfc", "OnceDfc", "OnceFpnc"};
  OSTREL_TRACE("%s", kTags[which]);
  static constexpr PlCorrection kWhich[3] = {PlCorrection::kFlat, PlCorrection::kDark, PlCorrection::kPattern};
  return PL_StartCorrectionRun(pipeline(), kWhich[which]);
}

HRESULT PlBase::SetCorrectionStatus(int which, bool on) {
  static constexpr const char* kTags[3] = {"SetFfcStatus", "SetDfcStatus", "SetFpncStatus"};
  OSTREL_TRACE("%s: %d", kTags[which], on ? 1 : 0);
  const PipelineRef p = pipeline();
  if (p == nullptr) return E_UNEXPECTED;
  switch (which) {
    case 0: return PL_SetFfcStatus(p, on ? 1 : 0);
    case 1: return PL_SetDfcStatus(p, on ? 1 : 0);
    default: return PL_SetFpncStatus(p, on ? 1 : 0);
  }
}

HRESULT PlBase::GetLevelRangeV2(int16_t* mode, RoiRect* rect, uint16_t* low, uint16_t* high) const {
  if (mode == nullptr || rect == nullptr || low == nullptr || high == nullptr) return E_POINTER;
  if (HasFlag(kFlagHwLevelRange)) {
    *mode = m_level_range_mode;
    *rect = m_level_range_rect;
  } else {
    *mode = 0;
    *rect = {};
  }
  const PipelineRef p = pipeline();
  if (p == nullptr) {
    std::fill(low, low + 4, 0);
    std::fill(high, high + 4, 0);
    return S_OK;
  }
  // Both ends from one read, so they belong to the same setting.
  PL_ReadSettings(*p, [&](const PlSettings& s) {
    std::copy(s.LevelRangeLow, s.LevelRangeLow + 4, low);
    std::copy(s.LevelRangeHigh, s.LevelRangeHigh + 4, high);
  });
  return S_OK;
}

void PlBase::SetDefHdr(uint16_t gain, uint16_t offset, uint16_t threshold) {
  OSTREL_TRACE("%s: %hu, %hu, %hu", "SetDefHdr", gain, offset, threshold);
  m_def_hdr_gain = m_hdr_gain = gain;
  m_def_hdr_offset = m_hdr_offset = offset;
  m_def_hdr_threshold = m_hdr_threshold = threshold;
}

bool PlBase::PlbSupportsHdrFormat() const {
  return std::any_of(m_supported.begin() + HDR8HL, m_supported.end(), [](uint8_t s) { return s != 0; });
}

bool PlBase::PlbIsHighDepth() const { return m_model->maxbitdepth > 8 && IsDeepFormat(m_pixel_format); }

void PlBase::PlbSetIspGamma(const uint16_t* table) {
  if (m_isp == 0 || m_sensor == nullptr || HasCap(0x4)) return;
  m_sensor->IspSetGamma(table, m_model->maxbitdepth);
}

void PlBase::ClearRoi() {
  if (m_sensor == nullptr) return;
  m_roi_set = 0;
  {
    const std::lock_guard lock(m_roi_lock);
    m_roi_requested = {};
    m_sensor->SetRoi({});
  }
  m_sensor->m_roi_changed = 0;
  m_sensor->m_roi_list.clear();
  m_sensor->m_roi_columns.clear();
  m_sensor->m_roi_rows.clear();
}

bool PlBase::SetRoi(const RoiRect& rect) {
  if (m_sensor == nullptr) return false;
  {
    const std::lock_guard lock(m_roi_lock);
    if (rect == m_roi_requested) return false;
  }
  const RoiRect aligned = m_sensor->AlignRoi(rect);
  {
    const std::lock_guard lock(m_roi_lock);
    m_roi_requested = rect;
    m_sensor->SetRoi(aligned);
  }
  m_sensor->m_roi_changed = 1;  // the start step (or the next grab) writes it
  m_roi_set = 1;
  return true;
}

bool PlBase::SetRoiList(const RoiRect& first, const RoiRect* rects, uint32_t count) {
  if (m_sensor == nullptr) return false;
  std::vector<RoiRect>& list = m_sensor->m_roi_list;
  const bool same = count == list.size() &&
                    (count == 0 || std::memcmp(list.data(), rects, count * sizeof(RoiRect)) == 0);
  if (same) return false;
  {
    const std::lock_guard lock(m_roi_lock);
    m_roi_requested = first;
    m_sensor->SetRoi(first);
  }
  list.assign(rects, rects + count);
  m_sensor->m_roi_changed = 1;
  m_roi_set = 1;
  return true;
}

}  // namespace ostrel
