// The simulator: simulated cameras plugged into a simulator back end.
//
//   camsim::Simulator sim;
//   auto& cam = sim.Plug("SIMCMOS");       // by model name, or by Profile
//   ... open sim.Path(cam) through sim.backend() ...
//   cam.trace().Since(mark)
//
// OSTREL_SIMULATE names the models a program sees ("SIMCMOS,SIMCCD", a model may be
// repeated); PlugFromEnvironment reads it. The cameras it plugs stream as real ones:
// each whose profile describes frames gets a live FrameStream (the size the host
// programs, a moving bar, paced on the installed clock) for as long as it is plugged,
// and a trace that keeps only its newest entries (a program may stream for hours).
// Live cameras show the test chart (camsim/test_chart.h) as their sensor reads it,
// mono or through its colour mosaic as the lookup below says, with a little noise.
// A name followed by ":static" ("SIM-M15B2:static") streams without the bar and
// without noise: every frame is the same, so pictures of it can be compared.
// ":ready" makes the camera answer the open's check ready at its first poll instead of
// after the profile's power-up delay; it combines with the others ("SIM-M15D3:static:ready").
// Tests that plug by hand attach their own stream.
//
// Lifetime: destroy the device handles opened through backend() before the simulator
// (their pipe workers read from its cameras and streams).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/sensor_personality.h"
#include "camsim/sim_camera.h"
#include "usb/simulator_backend.h"

namespace camsim {

// Whether a plugged camera brings its own frame stream. kLiveNoise: every frame the
// same fine hash pattern instead of the chart, for a scene without any feature.
enum class Frames : uint8_t { kByTest, kLive, kLiveStatic, kLiveNoise };

// The sensor layout of a model by its USB ids (mono or the mosaic at the sensor's
// origin): the host's model records know it, the device profiles do not. False when
// the ids are unknown; the chart is then read through an RGGB mosaic. Set once by the
// host before it enumerates; read when a live camera is plugged.
using ChartLayoutLookup = bool (*)(uint16_t vendor_id, uint16_t product_id, ChartLayout* layout);
void SetChartLayoutLookup(ChartLayoutLookup lookup);

class Simulator {
 public:
  Simulator() = default;
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  usb::SimulatorBackend& backend() { return backend_; }

  // Plugs a camera in; it lives as long as the simulator. A profile with sensor rows
  // is served through a SensorPersonality in front of the camera.
  SimCamera& Plug(const Profile& profile, Frames frames = Frames::kByTest);
  // By model name; null when no profile has that name.
  SimCamera* Plug(std::string_view model, Frames frames = Frames::kByTest);
  // Plugs every model of a comma-separated list; answers how many were plugged
  // (unknown names are skipped). With `frames` kLive, a name's ":static" suffix
  // makes its stream kLiveStatic, and ":noise" kLiveNoise; ":ready" (with any frames)
  // takes away the power-up delay of the open's check.
  size_t PlugList(std::string_view models, Frames frames = Frames::kByTest);
  // The list in OSTREL_SIMULATE, streaming live; 0 when it is not set.
  size_t PlugFromEnvironment();

  const std::string& Path(const SimCamera& camera) const;
  // The personality in front of a plugged camera; null when its profile has none.
  SensorPersonality* Personality(const SimCamera& camera) const;
  // The live stream of a camera plugged with a live kind of Frames; null otherwise.
  FrameStream* Stream(const SimCamera& camera) const;
  bool Unplug(const SimCamera& camera);
  bool PlugBack(const SimCamera& camera);

  // Unknown requests over all cameras.
  uint32_t UnknownRequests() const;

 private:
  struct Entry {
    std::shared_ptr<SimCamera> camera;
    std::shared_ptr<SensorPersonality> personality;
    std::string path;
    std::unique_ptr<FrameStream> stream;  // last: it goes before the camera it serves
  };
  const Entry* Find(const SimCamera& camera) const;
  usb::SimulatorBackend backend_;
  std::vector<Entry> cameras_;
};

}  // namespace camsim
