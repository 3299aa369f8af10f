/*
 * Pins down the numeric result codes: how a Win32 error is packed into an HRESULT, which values
 * the constants hold, and how the errno table translates in both directions. Many comparisons cast
 * to uint32_t, because HRESULT is signed and failure codes are negative.
 */
#include "win/hresult.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(HresultFromWin32, BuildsFacilityWin32Codes) {
  struct Case {
    uint32_t error;
    uint32_t expected;
  };
  // ERROR_OPERATION_ABORTED is 995, or 0x3E3, and so becomes 0x800703E3. ERROR_SUCCESS takes the
  // other branch and stays 0, so success is not turned into a failure code.
  const Case cases[] = {
      {ERROR_SUCCESS, 0x00000000u},      {ERROR_FILE_NOT_FOUND, 0x80070002u},
      {ERROR_ACCESS_DENIED, 0x80070005u}, {ERROR_GEN_FAILURE, 0x8007001Fu},
      {ERROR_BUSY, 0x800700AAu},          {ERROR_CRC, 0x80070017u},
      {ERROR_INVALID_PARAMETER, 0x80070057u}, {ERROR_OPERATION_ABORTED, 0x800703E3u},
      // Only the low 16 bits of the error survive.
      {0x12345u, 0x80072345u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(uint32_t(HRESULT_FROM_WIN32(c.error)), c.expected) << c.error;
  }
}

TEST(HresultFromWin32, KeepsValuesThatAreAlreadyHresults) {
  // 0x80070057 is negative as an int32_t and is returned unchanged, so converting twice gives the
  // same result as converting once.
  EXPECT_EQ(HRESULT_FROM_WIN32(uint32_t(E_INVALIDARG)), E_INVALIDARG);
}

TEST(HresultConstants, MatchTheDocumentedValues) {
  EXPECT_EQ(uint32_t(E_INVALIDARG), 0x80070057u);
  EXPECT_EQ(uint32_t(E_NOTIMPL), 0x80004001u);
  EXPECT_EQ(uint32_t(E_POINTER), 0x80004003u);
  EXPECT_EQ(uint32_t(E_UNEXPECTED), 0x8000FFFFu);
  EXPECT_EQ(uint32_t(E_WAIT_TIMEOUT), 0x8001011Fu);
  EXPECT_EQ(uint32_t(E_PENDING), 0x8000000Au);
  EXPECT_TRUE(FAILED(E_FAIL));
  // S_FALSE is 1: success is judged by the sign, not by equality with S_OK.
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
}

TEST(ErrnoTable, MapsCommonErrors) {
  struct Case {
    int error_number;
    uint32_t win32;
  };
  const Case cases[] = {
      {ENOENT, ERROR_FILE_NOT_FOUND}, {EACCES, ERROR_ACCESS_DENIED},
      {EBUSY, ERROR_BUSY},            {ETIMEDOUT, ERROR_SEM_TIMEOUT},
      {ENODEV, ERROR_BAD_UNIT},       {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
      {EINVAL, ERROR_INVALID_PARAMETER}, {ECANCELED, ERROR_OPERATION_ABORTED},
      {0, ERROR_SUCCESS},
  };
  for (const Case& c : cases) EXPECT_EQ(win::Win32ErrorFromErrno(c.error_number), c.win32);
  // Runs both steps: EACCES gives error 5, which is packed into 0x80070005.
  EXPECT_EQ(win::HresultFromErrno(EACCES), E_ACCESSDENIED);
}

TEST(ErrnoTable, UnknownErrnoIsAGeneralFailure) {
  EXPECT_EQ(win::Win32ErrorFromErrno(99999), ERROR_GEN_FAILURE);
}

TEST(ErrnoTable, Win32ErrorsMapBackToTheirFirstErrno) {
  // Several errno values merge into ERROR_ACCESS_DENIED; the first row answers.
  EXPECT_EQ(win::ErrnoFromWin32Error(ERROR_ACCESS_DENIED), EACCES);
  EXPECT_EQ(win::ErrnoFromWin32Error(ERROR_FILE_NOT_FOUND), ENOENT);
  // Success maps back to 0, which stays distinct from the -1 that reports an error without a row.
  EXPECT_EQ(win::ErrnoFromWin32Error(ERROR_SUCCESS), 0);
  EXPECT_EQ(win::ErrnoFromWin32Error(0x20000001u), -1);
}

}  // namespace
