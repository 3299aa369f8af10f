// The factories of the I/O-family records: each builds the handle, ImplUsb over the
// family's driver with the member's row; both registrations of a key point here.
#include <string>

#include "catalogue/family_factories.h"
#include "device/camera/camera_models.h"
#include "device/camera/impl_usb.h"
#include "models/group1/io_family_driver.h"

namespace ostrel::factory {

namespace {

// The shared body of the factories below. The member number counts from 1 and is the only thing
// that separates them here; a key's USB 2 twin arrives with the same number, so whatever sets it
// apart has to come from the model pointer.
ICam* MakeIo(int member, const char* camera_id, Implcfg* config, const ::ModelInfo* model) {
  // The id is copied into a string, so camera_id must not be null, while the caller's buffer need
  // not outlive the call. The object comes from a plain new and nothing here keeps the pointer:
  // the caller has to see to its release.
  return new ImplUsb<IoFamilyDriver>(model, config, IoRow(member), FindCameraRecord(model), config,
                                     std::string(camera_id));
}

}  // namespace

// The numbers must match the row order behind IoRow. All factories share one signature, so a wrong
// number still compiles and drives the camera with another member's registers.
ICam* M15B4(const char* id, Implcfg* c, const ::ModelInfo* m) { return MakeIo(1, id, c, m); }
ICam* M155C(const char* id, Implcfg* c, const ::ModelInfo* m) { return MakeIo(2, id, c, m); }
// Row 3, for example, gives the golden traces d3_m10c6 and d3_m10c6_usb2.
ICam* M10C6(const char* id, Implcfg* c, const ::ModelInfo* m) { return MakeIo(3, id, c, m); }
ICam* M157A(const char* id, Implcfg* c, const ::ModelInfo* m) { return MakeIo(4, id, c, m); }
ICam* M1570(const char* id, Implcfg* c, const ::ModelInfo* m) { return MakeIo(5, id, c, m); }
ICam* M158C(const char* id, Implcfg* c, const ::ModelInfo* m) { return MakeIo(6, id, c, m); }
ICam* M1552(const char* id, Implcfg* c, const ::ModelInfo* m) { return MakeIo(7, id, c, m); }
ICam* M1554(const char* id, Implcfg* c, const ::ModelInfo* m) { return MakeIo(8, id, c, m); }
ICam* M150B(const char* id, Implcfg* c, const ::ModelInfo* m) { return MakeIo(9, id, c, m); }
ICam* M1576(const char* id, Implcfg* c, const ::ModelInfo* m) { return MakeIo(10, id, c, m); }
ICam* M1582(const char* id, Implcfg* c, const ::ModelInfo* m) { return MakeIo(11, id, c, m); }
ICam* M153D(const char* id, Implcfg* c, const ::ModelInfo* m) { return MakeIo(12, id, c, m); }
ICam* M1453(const char* id, Implcfg* c, const ::ModelInfo* m) { return MakeIo(13, id, c, m); }
ICam* M1572(const char* id, Implcfg* c, const ::ModelInfo* m) { return MakeIo(14, id, c, m); }
ICam* M1580(const char* id, Implcfg* c, const ::ModelInfo* m) { return MakeIo(15, id, c, m); }
ICam* M15C0(const char* id, Implcfg* c, const ::ModelInfo* m) { return MakeIo(16, id, c, m); }
ICam* M153B(const char* id, Implcfg* c, const ::ModelInfo* m) { return MakeIo(17, id, c, m); }
ICam* M1578(const char* id, Implcfg* c, const ::ModelInfo* m) { return MakeIo(18, id, c, m); }
ICam* M1574(const char* id, Implcfg* c, const ::ModelInfo* m) { return MakeIo(19, id, c, m); }
// Rows 20 and 21 are the cooled members, yet not interchangeable: SetTECTarget takes 20 ms on row
// 20 and 40 ms on row 21.
ICam* M152F(const char* id, Implcfg* c, const ::ModelInfo* m) { return MakeIo(20, id, c, m); }
ICam* M15BC(const char* id, Implcfg* c, const ::ModelInfo* m) { return MakeIo(21, id, c, m); }

}  // namespace ostrel::factory
