list(APPEND TL_WIN32_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/file_association.cpp
  ${CMAKE_CURRENT_LIST_DIR}/download_link.cpp
  ${CMAKE_CURRENT_LIST_DIR}/simple_browser.cpp)
