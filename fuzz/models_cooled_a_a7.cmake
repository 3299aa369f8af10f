# Cooled group A, the 4640 x 3506 camera on its first and third boards: the long-exposure
# footer (trailer byte and registers), version words around 0x0300, cameras that send
# another trailer than their version says, hostile answers and refused reads.
ostrel_add_fuzz(cooled_a7_footer_fuzz SOURCES cooled_a7_footer_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cooled_a7_footer_fuzz)
