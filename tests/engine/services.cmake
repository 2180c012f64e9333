# Engine services: files, clock, settings, Base64, audio, HTTP and opening links.
# The HTTP tests run a cpp-httplib server on the loopback address; Debian builds that
# library with these defines, and its classes only match the library when they are set.
if(NOT TARGET PkgConfig::HV_HTTPLIB)
  pkg_check_modules(HV_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()

hv_test(engine_services_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_services_audio.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_services_base64.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_services_clock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_services_file_utils.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_services_http_client.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_services_open_url.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_services_user_default.cpp
  DEPS hv_engine PkgConfig::HV_HTTPLIB)
