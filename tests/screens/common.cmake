# The scene framework: gestures, popups, toasts, live notices and the scene base.
hv_test(screens_common_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/common_test.cpp
  DEPS hv_screens)
