# Cameras 148F, 1402 and 148D of the uncooled group D: open, start, frame reads, depth,
# region, bandwidth, exposure, strobe, sharpening, denoise, trigger and still switch
# against simulated cameras whose identity, register answers and trailers come from the input.
ostrel_add_fuzz(uncooled_d_148f_open_fuzz SOURCES uncooled_d_148f_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_d_148f_open_fuzz)
