# The port screen.
hv_test(screens_port_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/port_test.cpp
  DEPS hv_screens)
