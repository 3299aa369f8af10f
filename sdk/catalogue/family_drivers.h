// Which driver serves each model family: one row per family key of the catalogue,
// with the driver subsystem, the sensor base and I/O mix-in its class sits on, and
// the name its driver gives the class. The makers that build each family's camera
// object are in the driver groups' binding tables (catalogue/model_binding.h); this
// table is what the driver work and the tests check the catalogue against.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "catalogue/model_record.h"

namespace ostrel {

enum class SensorBase : uint8_t {
  kUnstated,  // not settled yet: the family's driver work fills it in
  kSonyCmos,  // CSonyCmos
  kCmos,      // CCmos
  kC2630,     // C2630
  kCcd,       // CCcd
  kSonyCcd,   // CSonyCcd
  kNone,      // no sensor: the accessories built on the USB device part alone
};

enum class IoMixin : uint8_t {
  kUnstated,  // not settled yet
  kNone,
  kIoUsb,  // CIoUsb
  kIo,     // the plain I/O interface CIo alone
};

enum class ClassNaming : uint8_t {
  kLabel,      // the driver names the class by `label`
  kProductId,  // the driver names the class "CModel" and the family's first product id
  kPid,        // the driver names the class "CPid" and the family's first product id
  kOpen,       // the driver work has not named it yet
};

struct FamilyDriver {
  std::string_view key;  // family key, e.g. "M139D"
  uint8_t subsystem;     // the driver group that builds the family's class
  SensorBase base;
  IoMixin io;
  ClassNaming naming;
  std::string_view label;  // set when naming is kLabel
};

std::span<const FamilyDriver> FamilyDrivers();

// The family key of a catalogue record: the key its row gives (the narrow name where
// the row gives none), except for the accessory records, whose narrow names are the
// devices' own ("FILTERWHEEL", ...); their key is "M" and their product id, as for
// every family. A record made at run time has no key: its narrow name stands in.
std::string FamilyKeyOf(const ModelRecord& record);

// The row of a family key; null for a key the catalogue does not have.
const FamilyDriver* FindFamilyDriver(std::string_view key);

// The driver class name ("TB01", "CModel1256", ...); empty while it is open.
std::string DriverClassName(const FamilyDriver& driver);

}  // namespace ostrel
