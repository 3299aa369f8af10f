# The 8-bit-address 1.3 MP and VGA cameras: start, frame reads and settings against
# simulated cameras whose chip id, register answers and frames come from the input.
ostrel_add_fuzz(cmos_b_a131_open_fuzz SOURCES cmos_b_a131_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_b_a131_open_fuzz)
