# The image view's corrections, the strided resize and the raw demosaic on arbitrary
# headers, sizes and arguments. Seeds: one small call of each operation.
if(TARGET pixwork)
  ostrel_add_fuzz(pixwork_view_ops_fuzz SOURCES pixwork_view_ops_fuzz.cpp LIBS pixwork
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/pixwork_view_ops_fuzz)
endif()
