// The GenTL C interface as producers export it: handle and value types, the
// constants this library uses with their published values, and the 29 entry points
// as function-pointer types. Written here so that no outside header is needed; the
// simulated producer implements the same declarations.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

using GC_ERROR = int32_t;
using TL_HANDLE = void*;
using IF_HANDLE = void*;
using DEV_HANDLE = void*;
using DS_HANDLE = void*;
using PORT_HANDLE = void*;
using EVENT_HANDLE = void*;
using BUFFER_HANDLE = void*;
using EVENTSRC_HANDLE = void*;
using INFO_DATATYPE = int32_t;
using INTERFACE_INFO_CMD = int32_t;
using URL_INFO_CMD = int32_t;
using DEVICE_ACCESS_FLAGS = int32_t;
using EVENT_TYPE = int32_t;
using ACQ_START_FLAGS = int32_t;
using ACQ_STOP_FLAGS = int32_t;
using bool8_t = uint8_t;

// Result codes.
inline constexpr GC_ERROR GC_ERR_SUCCESS = 0;
inline constexpr GC_ERROR GC_ERR_ERROR = -1001;
inline constexpr GC_ERROR GC_ERR_NOT_INITIALIZED = -1002;
inline constexpr GC_ERROR GC_ERR_NOT_IMPLEMENTED = -1003;
inline constexpr GC_ERROR GC_ERR_RESOURCE_IN_USE = -1004;
inline constexpr GC_ERROR GC_ERR_ACCESS_DENIED = -1005;
inline constexpr GC_ERROR GC_ERR_INVALID_HANDLE = -1006;
inline constexpr GC_ERROR GC_ERR_INVALID_ID = -1007;
inline constexpr GC_ERROR GC_ERR_NO_DATA = -1008;
inline constexpr GC_ERROR GC_ERR_INVALID_PARAMETER = -1009;
inline constexpr GC_ERROR GC_ERR_IO = -1010;
inline constexpr GC_ERROR GC_ERR_TIMEOUT = -1011;
inline constexpr GC_ERROR GC_ERR_ABORT = -1012;
inline constexpr GC_ERROR GC_ERR_INVALID_BUFFER = -1013;
inline constexpr GC_ERROR GC_ERR_NOT_AVAILABLE = -1014;
inline constexpr GC_ERROR GC_ERR_INVALID_ADDRESS = -1015;
inline constexpr GC_ERROR GC_ERR_BUFFER_TOO_SMALL = -1016;
inline constexpr GC_ERROR GC_ERR_INVALID_INDEX = -1017;
inline constexpr GC_ERROR GC_ERR_PARSING_CHUNK_DATA = -1018;
inline constexpr GC_ERROR GC_ERR_INVALID_VALUE = -1019;
inline constexpr GC_ERROR GC_ERR_RESOURCE_EXHAUSTED = -1020;
inline constexpr GC_ERROR GC_ERR_OUT_OF_MEMORY = -1021;
inline constexpr GC_ERROR GC_ERR_BUSY = -1022;
inline constexpr GC_ERROR GC_ERR_AMBIGUOUS = -1023;

inline constexpr uint64_t GENTL_INFINITE = 0xFFFFFFFFFFFFFFFFULL;
inline constexpr DEVICE_ACCESS_FLAGS DEVICE_ACCESS_READONLY = 2;
inline constexpr DEVICE_ACCESS_FLAGS DEVICE_ACCESS_EXCLUSIVE = 4;
inline constexpr INTERFACE_INFO_CMD INTERFACE_INFO_TLTYPE = 2;
inline constexpr INFO_DATATYPE INFO_DATATYPE_STRING = 1;
inline constexpr URL_INFO_CMD URL_INFO_URL = 0;
inline constexpr EVENT_TYPE EVENT_NEW_BUFFER = 1;
inline constexpr ACQ_START_FLAGS ACQ_START_FLAGS_DEFAULT = 0;
inline constexpr ACQ_STOP_FLAGS ACQ_STOP_FLAGS_KILL = 1;

// What EventGetData delivers for EVENT_NEW_BUFFER: the buffer and the user pointer
// given when it was announced (16 bytes).
struct EVENT_NEW_BUFFER_DATA {
  BUFFER_HANDLE BufferHandle;
  void* pUserPointer;
};

using PGCInitLib = GC_ERROR (*)();
using PGCCloseLib = GC_ERROR (*)();
using PGCReadPort = GC_ERROR (*)(PORT_HANDLE hPort, uint64_t iAddress, void* pBuffer, size_t* piSize);
using PGCWritePort = GC_ERROR (*)(PORT_HANDLE hPort, uint64_t iAddress, const void* pBuffer, size_t* piSize);
using PGCRegisterEvent = GC_ERROR (*)(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID, EVENT_HANDLE* phEvent);
using PGCUnregisterEvent = GC_ERROR (*)(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID);
using PEventGetData = GC_ERROR (*)(EVENT_HANDLE hEvent, void* pBuffer, size_t* piSize, uint64_t iTimeout);
using PTLOpen = GC_ERROR (*)(TL_HANDLE* phTL);
using PTLClose = GC_ERROR (*)(TL_HANDLE hTL);
using PTLGetNumInterfaces = GC_ERROR (*)(TL_HANDLE hTL, uint32_t* piNumIfaces);
using PTLGetInterfaceID = GC_ERROR (*)(TL_HANDLE hTL, uint32_t iIndex, char* sID, size_t* piSize);
using PTLGetInterfaceInfo = GC_ERROR (*)(TL_HANDLE hTL, const char* sIfaceID, INTERFACE_INFO_CMD iInfoCmd,
                                         INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
using PTLOpenInterface = GC_ERROR (*)(TL_HANDLE hTL, const char* sIfaceID, IF_HANDLE* phIface);
using PTLUpdateInterfaceList = GC_ERROR (*)(TL_HANDLE hTL, bool8_t* pbChanged, uint64_t iTimeout);
using PIFClose = GC_ERROR (*)(IF_HANDLE hIface);
using PIFGetNumDevices = GC_ERROR (*)(IF_HANDLE hIface, uint32_t* piNumDevices);
using PIFGetDeviceID = GC_ERROR (*)(IF_HANDLE hIface, uint32_t iIndex, char* sIDeviceID, size_t* piSize);
using PIFUpdateDeviceList = GC_ERROR (*)(IF_HANDLE hIface, bool8_t* pbChanged, uint64_t iTimeout);
using PIFOpenDevice = GC_ERROR (*)(IF_HANDLE hIface, const char* sDeviceID, DEVICE_ACCESS_FLAGS iOpenFlags,
                                   DEV_HANDLE* phDevice);
using PDevGetPort = GC_ERROR (*)(DEV_HANDLE hDevice, PORT_HANDLE* phRemoteDevice);
using PDevGetDataStreamID = GC_ERROR (*)(DEV_HANDLE hDevice, uint32_t iIndex, char* sDataStreamID, size_t* piSize);
using PDevOpenDataStream = GC_ERROR (*)(DEV_HANDLE hDevice, const char* sDataStreamID, DS_HANDLE* phDataStream);
using PDevClose = GC_ERROR (*)(DEV_HANDLE hDevice);
using PDSAnnounceBuffer = GC_ERROR (*)(DS_HANDLE hDataStream, void* pBuffer, size_t iSize, void* pPrivate,
                                       BUFFER_HANDLE* phBuffer);
using PDSStartAcquisition = GC_ERROR (*)(DS_HANDLE hDataStream, ACQ_START_FLAGS iStartFlags,
                                         uint64_t iNumToAcquire);
using PDSStopAcquisition = GC_ERROR (*)(DS_HANDLE hDataStream, ACQ_STOP_FLAGS iStopFlags);
using PDSClose = GC_ERROR (*)(DS_HANDLE hDataStream);
using PDSQueueBuffer = GC_ERROR (*)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer);
using PGCGetPortURLInfo = GC_ERROR (*)(PORT_HANDLE hPort, uint32_t iURLIndex, URL_INFO_CMD iInfoCmd,
                                       INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);

}  // extern "C"
