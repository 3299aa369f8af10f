# A 4K stream from the simulated PCIe card through the DMA engine into front buffers,
# next to a memcpy loop of the same frames.
ostrel_add_bench(pcie_stream_bench SOURCES pcie_stream_bench.cpp LIBS ostrel_pcie ostrel_camera_testing)
