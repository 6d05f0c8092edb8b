# The reader's seven pages. Each page is a line list in pages/, compiled by
# linesc into a span of code page 437 lines; pages.cpp puts them in menu order.
set(ZEPA_PAGE_SOURCES
    june_news:kJuneNewsLines
    member_list:kMemberListLines
    develoution_of_pc:kDevelopmentOfPcLines
    jv_critiques_bbs:kBbsCritiqueLines
    mag_news:kMagNewsLines
    life_of_a_sysop:kSysopLifeLines
    archive_list:kArchiveListLines)
foreach(entry ${ZEPA_PAGE_SOURCES})
  string(REPLACE ":" ";" entry ${entry})
  list(GET entry 0 page_name)
  list(GET entry 1 page_symbol)
  set(page_txt ${CMAKE_CURRENT_SOURCE_DIR}/pages/${page_name}.txt)
  set(page_cpp ${CMAKE_CURRENT_BINARY_DIR}/pages/${page_name}.cpp)
  add_custom_command(
    OUTPUT ${page_cpp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/pages
    COMMAND linesc ${page_txt} ${page_cpp} ${page_symbol}
    DEPENDS linesc ${page_txt}
    COMMENT "Compiling page ${page_name}")
  set(READER_CONTENT_SOURCES ${READER_CONTENT_SOURCES} ${page_cpp})
endforeach()
set(READER_CONTENT_SOURCES ${READER_CONTENT_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/pages.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/pages.h)
