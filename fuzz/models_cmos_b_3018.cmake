# Camera 3018: open with hostile FPGA versions and chip ids, start, frame reads and
# settings against simulated cameras whose answers and frames come from the input.
ostrel_add_fuzz(cmos_b_3018_open_fuzz SOURCES cmos_b_3018_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_b_3018_open_fuzz)
