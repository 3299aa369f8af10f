# The second-generation 4096 x 3000 cameras, monochrome and colour (14CC, 14CE): open,
# start, frame reads, the still switch, strobe and the thermometer against simulated
# cameras whose identity, version word, register answers and trailer bytes come from the
# input.
ostrel_add_fuzz(uncooled_d_14cc_open_fuzz SOURCES uncooled_d_14cc_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_d_14cc_open_fuzz)
