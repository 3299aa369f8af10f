# Cameras 14FF and 1500: open on an FPGA identity, status byte and version from the input,
# start, frames of a small region with packet faults, trigger count, exposure, gain, black
# level and guide pulse from the input.
ostrel_add_fuzz(cmos_a_14ff_open_fuzz SOURCES cmos_a_14ff_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_a_14ff_open_fuzz)
