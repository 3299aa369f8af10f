// Win32-shaped result codes. HRESULT is 32 bits here (never `long`, which is 64-bit
// on Linux); every constant keeps the value callers and peers compare against.
#pragma once

#include <cstdint>

using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = int32_t(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = int32_t(0x80004002u);
inline constexpr HRESULT E_POINTER = int32_t(0x80004003u);
inline constexpr HRESULT E_ABORT = int32_t(0x80004004u);
inline constexpr HRESULT E_FAIL = int32_t(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = int32_t(0x8000FFFFu);
inline constexpr HRESULT E_PENDING = int32_t(0x8000000Au);
inline constexpr HRESULT E_ACCESSDENIED = int32_t(0x80070005u);
inline constexpr HRESULT E_OUTOFMEMORY = int32_t(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = int32_t(0x80070057u);
inline constexpr HRESULT E_WRONG_THREAD = int32_t(0x8001010Eu);  // RPC_E_WRONG_THREAD
inline constexpr HRESULT E_WAIT_TIMEOUT = int32_t(0x8001011Fu);  // RPC_E_TIMEOUT: a wait expired
inline constexpr HRESULT E_FILE_NOT_FOUND = int32_t(0x80070002u);
inline constexpr HRESULT E_CRC_MISMATCH = int32_t(0x80070017u);  // ERROR_CRC: verify mismatch
inline constexpr HRESULT E_GEN_FAILURE = int32_t(0x8007001Fu);   // device gone or timed out
inline constexpr HRESULT E_BUSY = int32_t(0x800700AAu);          // held by another process

// Win32 error codes the stand-ins produce.
inline constexpr uint32_t ERROR_SUCCESS = 0;
inline constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr uint32_t ERROR_PATH_NOT_FOUND = 3;
inline constexpr uint32_t ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr uint32_t ERROR_ACCESS_DENIED = 5;
inline constexpr uint32_t ERROR_INVALID_HANDLE = 6;
inline constexpr uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr uint32_t ERROR_OUTOFMEMORY = 14;
inline constexpr uint32_t ERROR_NO_MORE_FILES = 18;
inline constexpr uint32_t ERROR_WRITE_PROTECT = 19;
inline constexpr uint32_t ERROR_BAD_UNIT = 20;
inline constexpr uint32_t ERROR_NOT_READY = 21;
inline constexpr uint32_t ERROR_CRC = 23;
inline constexpr uint32_t ERROR_GEN_FAILURE = 31;
inline constexpr uint32_t ERROR_SHARING_VIOLATION = 32;
inline constexpr uint32_t ERROR_HANDLE_EOF = 38;
inline constexpr uint32_t ERROR_NOT_SUPPORTED = 50;
inline constexpr uint32_t ERROR_FILE_EXISTS = 80;
inline constexpr uint32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr uint32_t ERROR_BROKEN_PIPE = 109;
inline constexpr uint32_t ERROR_DISK_FULL = 112;
inline constexpr uint32_t ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr uint32_t ERROR_SEM_TIMEOUT = 121;
inline constexpr uint32_t ERROR_DIR_NOT_EMPTY = 145;
inline constexpr uint32_t ERROR_BUSY = 170;
inline constexpr uint32_t ERROR_ALREADY_EXISTS = 183;
inline constexpr uint32_t ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr uint32_t ERROR_MORE_DATA = 234;
inline constexpr uint32_t WAIT_TIMEOUT_ERROR = 258;  // WAIT_TIMEOUT as an error code
inline constexpr uint32_t ERROR_NO_MORE_ITEMS = 259;
inline constexpr uint32_t ERROR_OPERATION_ABORTED = 995;
inline constexpr uint32_t ERROR_IO_PENDING = 997;
inline constexpr uint32_t ERROR_NOACCESS = 998;
inline constexpr uint32_t ERROR_INVALID_FUNCTION = 1;
inline constexpr uint32_t ERROR_DEVICE_NOT_CONNECTED = 1167;
inline constexpr uint32_t ERROR_NOT_FOUND = 1168;
inline constexpr uint32_t ERROR_TIMEOUT = 1460;

constexpr HRESULT HRESULT_FROM_WIN32(uint32_t error) {
  return int32_t(error) <= 0 ? int32_t(error) : int32_t((error & 0xFFFFu) | 0x80070000u);
}

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

namespace win {

// The Win32 error a C runtime / POSIX errno value stands for (one table for the
// whole project). Unknown values map to ERROR_GEN_FAILURE.
uint32_t Win32ErrorFromErrno(int error_number);

// The errno value of the same table that stands for a Win32 error (the first row
// naming it), or -1 when the table has none.
int ErrnoFromWin32Error(uint32_t win32_error);

// HRESULT_FROM_WIN32(Win32ErrorFromErrno(e)).
HRESULT HresultFromErrno(int error_number);

}  // namespace win
