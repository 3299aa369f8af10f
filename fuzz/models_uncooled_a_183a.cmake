# Uncooled group A, the 0x183A cameras (Ua01 with the frame memory, Ua23, Ua24, Ua36):
# open, start and frame reads at every resolution against simulated cameras whose
# identity, version byte and word, register answers and frame trailers come from the
# input.
ostrel_add_fuzz(uncooled_a_183a_open_fuzz SOURCES uncooled_a_183a_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_a_183a_open_fuzz)
