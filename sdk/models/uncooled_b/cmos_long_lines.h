// The exposure-to-lines conversion of a camera on the CCmos base whose sensor has a
// long-exposure mode (above 100 s): the sensor is stopped around the change of its line
// timing, long exposures count lines of the long mode's line length, shorter ones lines
// of the speed's line length or, past 0xFFFF lines, of the stretched line 0xFFFE,
// whose change is written to 0x300C. The camera's driver reaches it through the
// line-count fields (model_119c.h) and the three further members below.
#pragma once

#include <cstdint>

#include "models/uncooled_b/model_119c.h"
#include "win/hresult.h"

namespace ostrel::models::uncooled_b {

inline constexpr uint32_t kSensorLongExposureUs = 100000000;  // the long-exposure mode above this

// What the conversion further reads and writes of the camera: whether a trigger mode is
// on, its long-exposure state, and its line timing writer, which at speed value `speed`
// chooses the line length (0xFFFE in the long-exposure mode), stores it and writes the
// sensor's clock and line-length registers.
class CmosLongLineFields : public CmosLineFields {
 public:
  virtual bool trigger_mode() const = 0;
  virtual void set_long_exposure(bool on) = 0;
  virtual HRESULT WriteLineTiming(uint16_t speed, bool long_exposure) = 0;

 protected:
  ~CmosLongLineFields() = default;
};

// The exposure `time_us` as a 16-bit count of lines of L:
// - in the long-exposure mode (16 t + 3L / 2) / 3L, held at 0xFFFF;
// - otherwise a / L with a = 21 t deep and 42 t at 8 bits; a count above 0xFFFF is
//   counted in the stretched line, a / 0xFFFE, held at 0xFFFF.
// L 0 divides nothing: count 0 in L. A quotient past 32 bits is no short exposure: it is
// held at 0xFFFF.
CmosLineCount CmosLongLinesOf(uint32_t time_us, uint32_t line_length, bool deep, bool long_exposure);

// The conversion for `fields` at speed value `speed`. A change of the long-exposure
// state (t above 100 s or not) first stops the sensor (0x301A = 0x10D8), waits 15 ms,
// writes the line timing of the new state, waits 20 ms and, outside a trigger mode,
// restarts it (0x301A = 0x10DE); the state is kept once the line timing went through.
// Then the count in the line length in force; outside the long mode, that line length
// is rewritten to 0x300C when it changed. The first failure is answered; `lines` is set
// either way.
HRESULT CmosLongExposureLines(CmosLongLineFields& fields, uint32_t time_us, uint16_t speed, uint16_t* lines);

}  // namespace ostrel::models::uncooled_b
