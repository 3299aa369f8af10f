# Cameras 1430, 1345 and 10B9: open, start and frame reads against simulated cameras whose
# answers, sensor identity and FPGA version come from the input, then exposure, gain, speed
# levels, a region, black level, trigger counts, the still switch and stop.
ostrel_add_fuzz(cmos_a_1430_open_fuzz SOURCES cmos_a_1430_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_a_1430_open_fuzz)
