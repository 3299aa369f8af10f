# Vendor requests and a 1000-row register list against a simulated camera, next to a
# plain function-call loop of the same count.
ostrel_add_bench(usb_bench SOURCES usb_bench.cpp LIBS ostrel_usb platform_camsim)
