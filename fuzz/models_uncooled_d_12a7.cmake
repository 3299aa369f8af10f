# Cameras 12A7, 12A1 and 14E1: open, start, frame reads, depth, region, bandwidth, exposure, realtime,
# trigger modes and counts and the version word against simulated cameras whose
# identity, register answers and trailers come from the input.
ostrel_add_fuzz(uncooled_d_12a7_open_fuzz SOURCES uncooled_d_12a7_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_d_12a7_open_fuzz)
