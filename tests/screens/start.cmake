# The start-up screens: logo, title, update notice, start port choice and first secretary.
hv_test(screens_start_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/start_test.cpp
  DEPS hv_screens)
