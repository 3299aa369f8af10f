# The colour composite's preset blob (profile value and ".ccp" files); the seeds are
# the blobs of its tests.
if(TARGET kx_composite_render)
  ostrel_add_fuzz(composite_preset_fuzz SOURCES composite_preset_fuzz.cpp LIBS kx_composite_render
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/composite_preset_fuzz)
endif()
