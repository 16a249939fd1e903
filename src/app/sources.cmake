list(APPEND TL_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/message_hook_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_file.cpp)
list(APPEND TL_WIN32_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/play81Unit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/form_lifecycle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/handoff.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playlist_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_modes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/single_instance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/open_files_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/real_services.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/form/sources.cmake)
set(TL_WIN32_ENTRY ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
