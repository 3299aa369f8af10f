# The 1280 x 960 cameras 11FC, 1207, 1238, F132, 6122 and 6121: start, frame reads and settings against
# simulated cameras whose chip id, register answers and frames come from the input.
ostrel_add_fuzz(cmos_b_11fc_open_fuzz SOURCES cmos_b_11fc_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_b_11fc_open_fuzz)
