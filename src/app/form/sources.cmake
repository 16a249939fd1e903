# The main form's event handlers, one file per subsystem they drive.
list(APPEND TL_WIN32_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/playback_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/volume.cpp
  ${CMAKE_CURRENT_LIST_DIR}/snapshot_save.cpp
  ${CMAKE_CURRENT_LIST_DIR}/adding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cache_scan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playlist_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playlist_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sequential_play.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_association.cpp
  ${CMAKE_CURRENT_LIST_DIR}/online_search.cpp
  ${CMAKE_CURRENT_LIST_DIR}/browser_panes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/external_launches.cpp)
