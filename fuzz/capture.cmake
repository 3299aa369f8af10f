# The live frame's stored values.
if(TARGET kx_capture)
  ostrel_add_fuzz(sequencer_presets_fuzz SOURCES sequencer_presets_fuzz.cpp LIBS kx_capture
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/sequencer_presets_fuzz)
endif()
# The check and conversion of a Varnix still's header and data.
if(TARGET kx_capture_files)
  ostrel_add_fuzz(varnix_still_fuzz SOURCES varnix_still_fuzz.cpp LIBS kx_capture_files
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/varnix_still_fuzz)
endif()
# The watermark dialog's bitmap check and its 24- to 32-bit conversion.
if(TARGET kx_watermark_bitmap)
  ostrel_add_fuzz(watermark_bitmap_fuzz SOURCES watermark_bitmap_fuzz.cpp LIBS kx_watermark_bitmap
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/watermark_bitmap_fuzz)
endif()
