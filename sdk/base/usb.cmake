# USB device access and register traffic: CUsb, the handle table, the register forms.
add_library(ostrel_usb STATIC
  cusb.cpp
  usb_backend_select.cpp
  usb_handle_table.cpp
  vendor_request.cpp
)
target_link_libraries(ostrel_usb PUBLIC ostrel_base ostrel_headers platform_usb PRIVATE platform_camsim)
if(TARGET ostrel_config)
  target_link_libraries(ostrel_usb PUBLIC ostrel_config)
endif()
ostrel_project_warnings(ostrel_usb)
set_property(GLOBAL APPEND PROPERTY OSTREL_INTERNAL_LIBS ostrel_usb)

ostrel_add_test(cusb_test LABELS usb camsim threads
  SOURCES cusb_test.cpp vendor_request_test.cpp LIBS ostrel_usb platform_camsim)
