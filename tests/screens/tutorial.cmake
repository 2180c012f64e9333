# The tutorial: the first voyage step by step, each step once (also after a restart), Next and
# OK, and popups held back while a step shows.
hv_test(screens_tutorial_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tutorial_test.cpp
  DEPS hv_screens)
