/*
 * Exercises the OpenCL and IPP switches against whatever drivers the process can see. The two
 * OpenCL tests exclude each other: DriversHidden decides which one is skipped, so both are covered
 * only by running the program twice. The IPP test runs either way.
 */
#include "pixwork/pixwork.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The driver set is fixed for the process: the same program runs once as installed and
// once with OCL_ICD_VENDORS pointing at an empty folder.
bool DriversHidden() {
  const char* vendors = std::getenv("OCL_ICD_VENDORS");
  // An unset variable, a path that is not a folder and a folder with entries all count as drivers
  // visible.
  return vendors != nullptr && std::filesystem::is_directory(vendors) && std::filesystem::is_empty(vendors);
}

// Relies on the end entry with a null name, which is not counted.
size_t CountDevices(const PXOP_OCLDEVICE* list) {
  size_t n = 0;
  while (list[n].name != nullptr) ++n;
  return n;
}

TEST(OpenClSwitches, WithTheCpuDriverADeviceCanBeChosenAndUsed) {
  if (DriversHidden()) GTEST_SKIP() << "drivers hidden in this run";
  ASSERT_TRUE(pxop_has_opencl()) << "the CPU OpenCL driver (pocl) is installed by scripts/install-deps";
  const PXOP_OCLDEVICE* list = pxop_opencl_enum_device();
  ASSERT_GE(CountDevices(list), 1u);
  const std::string id = list[0].identifier;
  EXPECT_FALSE(id.empty());
  EXPECT_GT(std::string(list[0].name).size(), 0u);
  EXPECT_TRUE(pxop_opencl_set_device(id.c_str()));
  EXPECT_FALSE(pxop_opencl_set_device("no such platform/no such device"));
  EXPECT_FALSE(pxop_opencl_set_device(nullptr));
  pxop_set_opencl(true);
  EXPECT_TRUE(pxop_use_opencl());
  pxop_set_opencl(false);
  EXPECT_FALSE(pxop_use_opencl());
}

TEST(OpenClSwitches, WithoutDriversNothingIsOffered) {
  if (!DriversHidden()) GTEST_SKIP() << "drivers visible in this run";
  EXPECT_FALSE(pxop_has_opencl());
  EXPECT_EQ(CountDevices(pxop_opencl_enum_device()), 0u);
  // Asking for OpenCL without a driver must neither fail nor make it look switched on.
  pxop_set_opencl(true);
  EXPECT_FALSE(pxop_use_opencl());
}

TEST(IppSwitch, DebiansOpenCvHasNoIppSoItStaysOff) {
  EXPECT_FALSE(pxop_get_ipp());
  pxop_set_ipp(true);
  EXPECT_FALSE(pxop_get_ipp());
}

}  // namespace
