# The nosepiece's reply parser over its receive buffer.
if(TARGET kx_nose_protocol)
  ostrel_add_fuzz(nose_reply_fuzz SOURCES nose_reply_fuzz.cpp LIBS kx_nose_protocol
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/nose_reply_fuzz)
endif()
