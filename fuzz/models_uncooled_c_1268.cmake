# The 3072 x 2048 cameras with FPGA-generated frame timing (1268, 126A): open, start, a
# triggered start and frame reads against simulated cameras whose identity, version word,
# register answers and trailer bytes come from the input.
ostrel_add_fuzz(uncooled_c_1268_open_fuzz SOURCES uncooled_c_1268_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_c_1268_open_fuzz)
