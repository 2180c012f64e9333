# The company screens: port info, port purchase, the owned-port list and the finance charts.
hv_test(screens_ports_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ports_test.cpp
  DEPS hv_screens)
