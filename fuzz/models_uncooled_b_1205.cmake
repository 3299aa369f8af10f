# The cameras of the I/O-line controller with the older register map (CModel1205,
# CModel1203): open, second chip id, link training, start and frame reads against
# simulated cameras whose identity, register answers and frame trailers come from the
# input.
ostrel_add_fuzz(uncooled_b_1205_open_fuzz SOURCES uncooled_b_1205_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_b_1205_open_fuzz)
