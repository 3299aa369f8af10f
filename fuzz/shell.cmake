# Application shell: the branding file's decryption and its document handler.
if(TARGET kx_rsa)
  ostrel_add_fuzz(rsa_block_fuzz SOURCES rsa_block_fuzz.cpp LIBS kx_rsa
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/rsa_block_fuzz)
endif()
if(TARGET kx_branding)
  ostrel_add_fuzz(branding_xml_fuzz SOURCES branding_xml_fuzz.cpp LIBS kx_branding
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/branding_xml_fuzz)
endif()
if(TARGET kx_splash)
  ostrel_add_fuzz(splash_picture_fuzz SOURCES splash_picture_fuzz.cpp LIBS kx_splash
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/splash_picture_fuzz)
endif()
if(TARGET kx_hand_over)
  ostrel_add_fuzz(instance_frame_fuzz SOURCES instance_frame_fuzz.cpp LIBS kx_hand_over
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/instance_frame_fuzz)
endif()
if(TARGET kx_updater)
  ostrel_add_fuzz(update_description_fuzz SOURCES update_description_fuzz.cpp LIBS kx_updater
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/update_description_fuzz)
  ostrel_add_fuzz(update_record_fuzz SOURCES update_record_fuzz.cpp LIBS kx_updater
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/update_record_fuzz)
endif()
