# The online screens: the community panel, the notice and exit screens and the talk board.
hv_test(screens_community_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/community_test.cpp
  DEPS hv_screens)
