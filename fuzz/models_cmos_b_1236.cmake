# Camera 1236: its identity, start, frame reads, region and settings against a simulated
# camera whose identity, register answers and packets come from the input.
ostrel_add_fuzz(cmos_b_1236_open_fuzz SOURCES cmos_b_1236_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_b_1236_open_fuzz)
