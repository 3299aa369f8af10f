# Cameras 14A1, 14A2 and 151B: open, the start's identity wait (FPGA or sensor) and frame
# reads against simulated cameras whose identity, register answers and frame delivery
# come from the input, then exposure, gain, depth, black level, speed, region, the still
# switch and close.
ostrel_add_fuzz(cmos_a_14a1_151b_open_fuzz SOURCES cmos_a_14a1_151b_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_a_14a1_151b_open_fuzz)
