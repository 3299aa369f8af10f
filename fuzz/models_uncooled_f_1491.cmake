# Cameras 1491 and 1493 (second FPGA map): open, start and frame reads against simulated
# cameras whose identity, register answers (the thermometer's word at 0x1294 among them)
# and trailers come from the input, then the 4496 x 4496 cameras' settings round.
ostrel_add_fuzz(uncooled_f_1491_open_fuzz SOURCES uncooled_f_1491_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_f_1491_open_fuzz)
