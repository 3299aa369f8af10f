# The CCmos cameras with directly addressed sensor registers: open, start and frame reads
# against simulated cameras whose answers, ready word and FPGA version come from the input,
# then exposure, gain, speed levels, a region, the still switch and stop.
ostrel_add_fuzz(cmos_a_1381_open_fuzz SOURCES cmos_a_1381_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_a_1381_open_fuzz)
