#include "hresult.h"

#include <cerrno>

namespace win {
namespace {

struct ErrnoMapping {
  int error_number;
  uint32_t win32_error;
};

// errno -> Win32 error, as the C runtime of the original platform maps them the
// other way round; the closest Win32 meaning where several errno values merge.
constexpr ErrnoMapping kErrnoToWin32[] = {
    {0, ERROR_SUCCESS},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ESRCH, ERROR_NOT_FOUND},
    {EINTR, ERROR_OPERATION_ABORTED},
    {EIO, ERROR_GEN_FAILURE},
    {ENXIO, ERROR_DEVICE_NOT_CONNECTED},
    {E2BIG, ERROR_INVALID_PARAMETER},
    {EBADF, ERROR_INVALID_HANDLE},
    {EAGAIN, ERROR_BUSY},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EFAULT, ERROR_NOACCESS},
    {EBUSY, ERROR_BUSY},
    {EEXIST, ERROR_FILE_EXISTS},
    {ENODEV, ERROR_BAD_UNIT},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENOSPC, ERROR_DISK_FULL},
    {EROFS, ERROR_WRITE_PROTECT},
    {EPIPE, ERROR_BROKEN_PIPE},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {ENOSYS, ERROR_INVALID_FUNCTION},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {ETIMEDOUT, ERROR_SEM_TIMEOUT},
    {ECANCELED, ERROR_OPERATION_ABORTED},
    {ENOTSUP, ERROR_NOT_SUPPORTED},
    {ENODATA, ERROR_NO_MORE_ITEMS},
    {EOVERFLOW, ERROR_INSUFFICIENT_BUFFER},
    {ESHUTDOWN, ERROR_DEVICE_NOT_CONNECTED},
    // Read direction only: EIO already stands for ERROR_GEN_FAILURE above.
    {EIO, ERROR_CRC},
};

}  // namespace

uint32_t Win32ErrorFromErrno(int error_number) {
  for (const ErrnoMapping& m : kErrnoToWin32) {
    if (m.error_number == error_number) return m.win32_error;
  }
  return ERROR_GEN_FAILURE;
}

int ErrnoFromWin32Error(uint32_t win32_error) {
  for (const ErrnoMapping& m : kErrnoToWin32) {
    if (m.win32_error == win32_error) return m.error_number;
  }
  return -1;
}

HRESULT HresultFromErrno(int error_number) {
  return HRESULT_FROM_WIN32(Win32ErrorFromErrno(error_number));
}

}  // namespace win
