# The scene framework: gestures, popups, toasts, live notices, the scene base and the touches
# scroll views hand on.
hv_test(screens_common_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/common_test.cpp ${CMAKE_CURRENT_LIST_DIR}/scroll_touch_test.cpp
  DEPS hv_screens)
