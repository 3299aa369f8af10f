# The sensor-port cameras 120B, 10C8, 125C, 10CA, 125E, 1266 and their image-processor
# members 1209, 123F, 1260, 123D and 1262: open, start and frame
# reads against simulated cameras whose identity, register answers and trailers come from
# the input, then a version word and thermometer answers from the input with a start,
# bandwidth, exposure, region and trigger count.
ostrel_add_fuzz(uncooled_c_120b_open_fuzz SOURCES uncooled_c_120b_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_c_120b_open_fuzz)
