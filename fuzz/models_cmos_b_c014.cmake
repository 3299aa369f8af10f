# Cameras C014 and 3014: the start's chip-id wait, the FPGA version of 3014's second
# board on both sides of its window range, frame reads and settings against simulated
# cameras whose answers and frames come from the input.
ostrel_add_fuzz(cmos_b_c014_open_fuzz SOURCES cmos_b_c014_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_b_c014_open_fuzz)
