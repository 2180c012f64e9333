# The fleet screens: ship info, ship list, ship shop, the cargo list and the list item node.
hv_test(screens_ships_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ships_test.cpp
  DEPS hv_screens)
