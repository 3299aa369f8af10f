# The watermark's drawing-file reader. Seeds are the files platform/vgrab's
# dxf_reader_test reads (run it with DXF_WATERMARK_FUZZ_CORPUS set to the corpus folder).
if(TARGET vgrab)
  ostrel_add_fuzz(dxf_watermark_fuzz SOURCES dxf_watermark_fuzz.cpp LIBS vgrab
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/dxf_watermark_fuzz)
endif()
