list(APPEND TL_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/html/tokenizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/html/address.cpp
  ${CMAKE_CURRENT_LIST_DIR}/html/document.cpp
  ${CMAKE_CURRENT_LIST_DIR}/html/layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_cutting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/search_results.cpp
  ${CMAKE_CURRENT_LIST_DIR}/search_keywords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_safety.cpp)
list(APPEND TL_WIN32_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/http_get.cpp
  ${CMAKE_CURRENT_LIST_DIR}/html_pane.cpp)
