# Application shell: the branding file's decryption and its document handler.
if(TARGET kx_rsa)
  ostrel_add_fuzz(rsa_block_fuzz SOURCES rsa_block_fuzz.cpp LIBS kx_rsa
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/rsa_block_fuzz)
endif()
if(TARGET kx_branding)
  ostrel_add_fuzz(branding_xml_fuzz SOURCES branding_xml_fuzz.cpp LIBS kx_branding
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/branding_xml_fuzz)
endif()
# The installed key file's text and the whole-file signature record.
if(TARGET kx_branding_signer)
  ostrel_add_fuzz(branding_signature_fuzz SOURCES branding_signature_fuzz.cpp LIBS kx_branding_signer
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/branding_signature_fuzz)
endif()
if(TARGET kx_splash)
  ostrel_add_fuzz(splash_picture_fuzz SOURCES splash_picture_fuzz.cpp LIBS kx_splash
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/splash_picture_fuzz)
endif()
if(TARGET kx_hand_over)
  ostrel_add_fuzz(instance_frame_fuzz SOURCES instance_frame_fuzz.cpp LIBS kx_hand_over
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/instance_frame_fuzz)
endif()
if(TARGET kx_shell_commands)
  ostrel_add_fuzz(zoom_text_fuzz SOURCES zoom_text_fuzz.cpp LIBS kx_shell_commands
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/zoom_text_fuzz)
  ostrel_add_fuzz(bar_state_fuzz SOURCES bar_state_fuzz.cpp LIBS kx_shell_commands
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/bar_state_fuzz)
endif()
if(TARGET kx_shell_files)
  ostrel_add_fuzz(magn_file_fuzz SOURCES magn_file_fuzz.cpp LIBS kx_shell_files
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/magn_file_fuzz)
  ostrel_add_fuzz(tgt_file_fuzz SOURCES tgt_file_fuzz.cpp LIBS kx_shell_files
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/tgt_file_fuzz)
endif()
if(TARGET kx_shell)
  ostrel_add_fuzz(drop_payload_fuzz SOURCES drop_payload_fuzz.cpp LIBS kx_shell
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/drop_payload_fuzz)
endif()
if(TARGET kx_updater)
  ostrel_add_fuzz(update_description_fuzz SOURCES update_description_fuzz.cpp LIBS kx_updater
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/update_description_fuzz)
  ostrel_add_fuzz(update_record_fuzz SOURCES update_record_fuzz.cpp LIBS kx_updater
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/update_record_fuzz)
endif()
# The publisher check of update descriptions: PEM key texts and base64 signatures.
if(TARGET kx_updater_testing)
  ostrel_add_fuzz(publisher_signature_fuzz SOURCES publisher_signature_fuzz.cpp LIBS kx_updater kx_updater_testing
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/publisher_signature_fuzz)
endif()
