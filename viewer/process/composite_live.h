#pragma once
// What the live colour composite takes from its video window's source: the frame
// hook of the capture engine, the camera's exposure (read at capture, applied again
// for the next channel), the exposure text of the channel tips and the live size.
// The program fills each member from the part that owns it; a member left empty (in
// tests, or a source that offers none) makes the live composite behave as if the
// source offered nothing: no frames, no exposure control.
#include <cstdint>
#include <functional>
#include <string>

#include "win/hresult.h"

namespace kestrix::composite {

// The capture engine's frame hook: (context, rows, width, height, bits per sample, 0),
// rows bottom-up, 24 bits a pixel for 8-bit samples; the hook may change the pixels.
using CompositeFrameHook = void (*)(void* context, void* rows, int32_t width, int32_t height, int32_t bits,
                                    int32_t reserved);

struct CompositeLiveServices {
  // Installs (true) or removes (false) the hook on the source's engine; removal
  // returns only after a call in flight has returned, and no call starts after it.
  std::function<int32_t(bool on, CompositeFrameHook hook, void* context)> frameHook{};
  // The camera's exposure: auto flag, and when auto is off the time in microseconds
  // and the gain; a failing HRESULT otherwise.
  std::function<HRESULT(uint32_t* exposureTime, uint32_t* gain, uint32_t* autoExposure)> readExposure{};
  // Switches the camera to auto exposure, or to manual with the time and gain (each
  // only within the camera panel's range).
  std::function<void(uint32_t exposureTime, uint32_t gain, bool autoExposure)> applyExposureAndGain{};
  // An exposure time as the program shows it (UTF-8); empty: no text.
  std::function<std::string(uint32_t microseconds)> formatExposure{};
  // The live picture's size as shown.
  std::function<int32_t()> liveWidth{}, liveHeight{};

  bool OffersFrames() const { return bool(frameHook); }
  // Exposure control needs both ways: reading at capture and applying for the next.
  bool OffersExposure() const { return readExposure && applyExposureAndGain; }

  HRESULT ReadExposure(uint32_t* exposureTime, uint32_t* gain, uint32_t* autoExposure) const {
    return readExposure ? readExposure(exposureTime, gain, autoExposure) : E_UNEXPECTED;
  }
  void ApplyExposure(uint32_t exposureTime, uint32_t gain, bool autoExposure) const {
    if (applyExposureAndGain) applyExposureAndGain(exposureTime, gain, autoExposure);
  }
  std::string FormatExposure(uint32_t microseconds) const {
    return formatExposure ? formatExposure(microseconds) : std::string();
  }
  int32_t LiveWidth() const { return liveWidth ? liveWidth() : 0; }
  int32_t LiveHeight() const { return liveHeight ? liveHeight() : 0; }
};

}  // namespace kestrix::composite
