# Network cameras: every parser of what arrives in a datagram.
ostrel_add_fuzz(gige_counted_array_fuzz SOURCES gige_counted_array_fuzz.cpp LIBS ostrel_network
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/gige_counted_array_fuzz)
ostrel_add_fuzz(gige_discovery_fuzz SOURCES gige_discovery_fuzz.cpp LIBS ostrel_network
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/gige_discovery_fuzz)
ostrel_add_fuzz(gige_command_fuzz SOURCES gige_command_fuzz.cpp LIBS ostrel_network
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/gige_command_fuzz)
ostrel_add_fuzz(gige_netlink_fuzz SOURCES gige_netlink_fuzz.cpp LIBS ostrel_network
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/gige_netlink_fuzz)
ostrel_add_fuzz(gige_adapter_socket_fuzz SOURCES gige_adapter_socket_fuzz.cpp LIBS ostrel_network
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/gige_adapter_socket_fuzz)
ostrel_add_fuzz(gige_stream_fuzz SOURCES gige_stream_fuzz.cpp LIBS ostrel_network
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/gige_stream_fuzz)
ostrel_add_fuzz(gige_trailer_fuzz SOURCES gige_trailer_fuzz.cpp LIBS ostrel_network
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/gige_trailer_fuzz)
ostrel_add_fuzz(gige_driver_event_fuzz SOURCES gige_driver_event_fuzz.cpp LIBS ostrel_network
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/gige_driver_event_fuzz)
ostrel_add_fuzz(gige_answer_fuzz SOURCES gige_answer_fuzz.cpp LIBS ostrel_network
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/gige_answer_fuzz)
