# The online services' dialogs: social sign-in, invite codes, the sponsor panel and the banner.
hv_test(screens_online_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/online_test.cpp
  DEPS hv_screens)
