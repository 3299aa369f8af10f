# The live frame's stored values.
if(TARGET kx_capture)
  ostrel_add_fuzz(sequencer_presets_fuzz SOURCES sequencer_presets_fuzz.cpp LIBS kx_capture
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/sequencer_presets_fuzz)
endif()
