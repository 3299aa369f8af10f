// One producer's GenTL entry points, bound by name, and the one mapping of GenTL
// result codes to the library's HRESULT values.
#pragma once

#include <string>

#include "gentl/gentl_c.h"
#include "win/hresult.h"

namespace ostrel {

// The 29 entry points, in the order they are bound; all are required.
struct GenTLFunctions {
  PGCInitLib GCInitLib = nullptr;
  PGCCloseLib GCCloseLib = nullptr;
  PGCReadPort GCReadPort = nullptr;
  PGCWritePort GCWritePort = nullptr;
  PGCRegisterEvent GCRegisterEvent = nullptr;
  PGCUnregisterEvent GCUnregisterEvent = nullptr;
  PEventGetData EventGetData = nullptr;
  PTLOpen TLOpen = nullptr;
  PTLClose TLClose = nullptr;
  PTLGetNumInterfaces TLGetNumInterfaces = nullptr;
  PTLGetInterfaceID TLGetInterfaceID = nullptr;
  PTLGetInterfaceInfo TLGetInterfaceInfo = nullptr;
  PTLOpenInterface TLOpenInterface = nullptr;
  PTLUpdateInterfaceList TLUpdateInterfaceList = nullptr;
  PIFClose IFClose = nullptr;
  PIFGetNumDevices IFGetNumDevices = nullptr;
  PIFGetDeviceID IFGetDeviceID = nullptr;
  PIFUpdateDeviceList IFUpdateDeviceList = nullptr;
  PIFOpenDevice IFOpenDevice = nullptr;
  PDevGetPort DevGetPort = nullptr;
  PDevGetDataStreamID DevGetDataStreamID = nullptr;
  PDevOpenDataStream DevOpenDataStream = nullptr;
  PDevClose DevClose = nullptr;
  PDSAnnounceBuffer DSAnnounceBuffer = nullptr;
  PDSStartAcquisition DSStartAcquisition = nullptr;
  PDSStopAcquisition DSStopAcquisition = nullptr;
  PDSClose DSClose = nullptr;
  PDSQueueBuffer DSQueueBuffer = nullptr;
  PGCGetPortURLInfo GCGetPortURLInfo = nullptr;
};

// Fills `table` from a loaded library (a dlopen handle); stops at the first missing
// name and answers false.
bool BindGenTL(void* library, GenTLFunctions& table);

// A producer library loaded for the library's life (RTLD_NOW | RTLD_LOCAL, never
// unloaded); null when it does not load (the reason is traced).
void* LoadProducer(const std::string& path);
// Unloads a producer that failed while opening (the Part's FreeLibrary on that road).
void FreeProducer(void* library);

// GenTL GC_ERROR values to HRESULT: 0 and positive values unchanged.
HRESULT MapGenTLError(GC_ERROR code);

// Producer kinds, told by the last component of the path, case-insensitively.
bool IsActiveSiliconProducer(const std::string& path);
bool IsItkProducer(const std::string& path);

}  // namespace ostrel
