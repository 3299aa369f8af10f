# Cameras 10FF and 10FE: open on the sensor's chip id or the FPGA identity (by the version
# word) with identity, status byte and version from the input, start, frames of a small
# region with packet faults (deep ones turned on the new FPGA), trigger count, exposure,
# gain, black level and guide pulse from the input.
ostrel_add_fuzz(cmos_a_10ff_open_fuzz SOURCES cmos_a_10ff_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_a_10ff_open_fuzz)
# Camera 1251: open on the sensor's chip id behind the C2630 interface chip with the id from
# the input, start, plain frames with packet faults, exposure, gain and speed from the input.
ostrel_add_fuzz(cmos_a_1251_open_fuzz SOURCES cmos_a_1251_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_a_1251_open_fuzz)
