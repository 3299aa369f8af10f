# Cameras 14EB and 13B9: open, start, frame reads, bandwidth, exposure, depth, region,
# trigger counts and the version word against simulated cameras whose identity,
# register answers and trailers come from the input.
ostrel_add_fuzz(uncooled_c_14eb_open_fuzz SOURCES uncooled_c_14eb_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_c_14eb_open_fuzz)
