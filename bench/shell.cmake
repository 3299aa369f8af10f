# Application shell: opening the branding file.
if(TARGET kx_branding_signer)
  ostrel_add_bench(branding_bench SOURCES branding_bench.cpp LIBS kx_branding_signer)
endif()
# Downloads and the updater's digest: ours next to the curl and sha256sum commands.
if(TARGET kx_download AND TARGET kx_updater_server)
  ostrel_add_bench(download_bench SOURCES download_bench.cpp LIBS kx_download kx_updater_server)
endif()
