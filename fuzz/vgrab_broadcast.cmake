# The broadcast server's HTTP request reader. Seeds are written by
# platform/vgrab's broadcast_http_test (BROADCAST_REQUEST_FUZZ_CORPUS names the folder).
if(TARGET vgrab)
  ostrel_add_fuzz(broadcast_request_fuzz SOURCES broadcast_request_fuzz.cpp LIBS vgrab
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/broadcast_request_fuzz)
  # The server itself, over loopback connections; the reader's seeds serve it too.
  ostrel_add_fuzz(broadcast_connection_fuzz SOURCES broadcast_connection_fuzz.cpp LIBS vgrab
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/broadcast_connection_fuzz)
endif()
