// The model-open cases that are rows of data: a catalogue record, the simulated camera it
// opens on and the chip-id answer the input edits, run by one body through the camera
// object the record's binding makes (its factory), so no driver class is named here and
// none is compiled again for the fuzzer. The input's layout is model_open_fuzz.h's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "camsim/profile.h"

namespace fuzz_models {

// One record of a case: [0] of the input picks it among its case's records.
struct CameraRecord {
  size_t index;           // catalogue record
  const char* profile;    // its simulated camera
  uint32_t chip_address;  // the register the open polls for the chip id
  uint16_t chip_id;       // the answer given there when the profile holds none
};

// What a row runs on the opened camera.
enum class OpenRound : uint8_t {
  // A start at the input's resolution, two frames of a small region (the second asked
  // for as a still), stop.
  kStartAndRead,
};

struct CameraCase {
  std::span<const CameraRecord> records;
  camsim::Space chip_space;  // where the chip-id answer the input flips lives
  OpenRound round;
};

// Opens the record [0] picks through the catalogue's camera object on its simulated
// camera, with the chip id, revision byte, random answers and frame faults of the input,
// and runs the case's round; the camera is closed as a program closes it. `name` keeps
// the configuration file of one case apart from another's.
int FuzzCameraCase(const uint8_t* data, size_t size, const CameraCase& c, const char* name);

}  // namespace fuzz_models
