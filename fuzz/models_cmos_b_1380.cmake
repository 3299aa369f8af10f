# Camera 1380: the start's FPGA-identity wait, frame reads and settings against simulated
# cameras whose identity, status byte, register answers and frames come from the input.
ostrel_add_fuzz(cmos_b_1380_open_fuzz SOURCES cmos_b_1380_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_b_1380_open_fuzz)
