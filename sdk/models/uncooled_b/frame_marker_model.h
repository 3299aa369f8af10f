// The open and frame read of the directly addressed 0x230x boards whose firmware may
// frame each transfer with a leading and a trailing word: the byte of request 0x10 at
// open (0 when refused) says whether it does; while it does, a frame whose two words
// differ is dropped and the grab reads the next, a whole one moves down so its pixels
// start the buffer (the 0x230B window boards' check).
//
// The base of CDirectSensorModel (cameras 1007, 10F6 and 100B).
#pragma once

#include <optional>
#include <span>
#include <string>

#include "models/common/chip_230b.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_b {

template <class Self>
class FrameMarkerModel : public uncooled_a::UncooledModel<Self> {
 public:
  bool frame_marker() const { return m_marker; }

  HRESULT OpenDevice() {
    this->SetFeatureLevel(0);
    OpenOutcome out;
    const HRESULT hr = RunOpen(*this, *this->m_frame.open, this->m_frame.chip_id, out);
    if (FAILED(hr)) return hr;
    this->m_version = out.version;
    m_marker = this->feature_level() != 0;
    return hr;
  }

  std::span<const VersionedTrailer> Trailers() const {
    return m_marker ? std::span<const VersionedTrailer>(uncooled_a::kTrailerWords230b) : this->m_frame.trailer;
  }

  // The words check runs on the bytes read, inside the request's buffer; a torn frame
  // answers 0, which the grab takes as no frame.
  int32_t ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) override {
    const int32_t r = PlUsb<Self>::ReadFrame(frame, width, height, stop);
    if (r != 1 || !m_marker) return r;
    const std::optional<RawFrameSize> size = RawFrameBytes(frame, width, height, this->FrameRead());
    if (!size || frame.data == nullptr) return -1;
    return uncooled_a::KeepWholeFrame230b(std::span<uint8_t>(frame.data, size_t(size->bytes)));
  }

 protected:
  FrameMarkerModel(const FrameRow& frame, const ModelRecord* model, Implcfg* config, const std::string& path)
      : uncooled_a::UncooledModel<Self>(frame, model, config, path) {}

  bool m_marker = true;  // the byte of request 0x10 at open; 0 when the request fails
};

}  // namespace ostrel::models::uncooled_b
