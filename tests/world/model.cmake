# The world model's tests (ports, positions, sail paths, owned ports, news). Included from
# tests/economy/CMakeLists.txt (the economy and world model share one library) and safe to
# include again from tests/world/CMakeLists.txt.
if(TARGET world_model_tests)
  return()
endif()
hv_test(world_model_tests
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/economy/model_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model_port_db_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model_world_port_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model_sail_path_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model_my_port_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model_news_test.cpp
  DEPS hv_model)
