# Engine widgets (button, nine-slice sprite, scroll view, edit box), the test harness and
# scripted play. Every test runs on its own headless director.
hv_test(engine_widgets_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_widgets_button.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_widgets_scale9.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_widgets_scroll_view.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_widgets_edit_box.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_widgets_harness.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_widgets_script.cpp
  DEPS hv_engine)
