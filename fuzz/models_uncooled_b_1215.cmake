# The 4640 x 3506 camera without cooling on the third board's FPGA layout (1215): open,
# start and frame reads, and the long single frame with its footer registers, against
# simulated cameras whose identity, register answers, footer and trailer bytes come from
# the input.
ostrel_add_fuzz(uncooled_b_1215_open_fuzz SOURCES uncooled_b_1215_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_b_1215_open_fuzz)
