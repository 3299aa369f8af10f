# The folder browser's clipboard readers (the desktop's copied-files format, the URI
# list and the private effect value); the seeds are the payloads its writer makes.
if(TARGET kx_browse_file_ops)
  ostrel_add_fuzz(browse_clipboard_fuzz SOURCES browse_clipboard_fuzz.cpp LIBS kx_browse_file_ops
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/browse_clipboard_fuzz)
endif()
