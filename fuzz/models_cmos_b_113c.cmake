# Cameras 113C and 3016: open with hostile identities and FPGA versions on both sides of
# the new FPGA's range, start, frame reads and settings against simulated cameras whose
# register answers and frames come from the input.
ostrel_add_fuzz(cmos_b_113c_open_fuzz SOURCES cmos_b_113c_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_b_113c_open_fuzz)
