# The 5120 x 5120 family (1479, 1477): open, start, frame reads, the still switch to each
# readout mode, bandwidth, exposure, strobe delay and trigger counts against simulated
# cameras whose identity, version word, register answers and trailer bytes come from the
# input.
ostrel_add_fuzz(uncooled_d_1479_open_fuzz SOURCES uncooled_d_1479_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_d_1479_open_fuzz)
