# The names and tables of the indexes db/main_sort_indexes.sql makes, as
# C++ initialisers ({"IX_...", "TABELA"}, one a line) in
# <build>/generated/app/indices_listas.inc: the program names those a main
# database lacks, and the script stays the one list of them.
if(CMAKE_SCRIPT_MODE_FILE)
  # Run as a script: -DENTRADA=<the .sql> -DSAIDA=<the .inc>.
  set(inicio "^[ \t]*CREATE[ \t]+(UNIQUE[ \t]+)?((ASC|ASCENDING|DESC|DESCENDING)[ \t]+)?INDEX[ \t]+")
  # Each line a list item; a ';' in it splits it, and the first part keeps its start.
  file(STRINGS "${ENTRADA}" linhas REGEX "${inicio}")
  set(texto "")
  foreach(linha IN LISTS linhas)
    if(NOT linha MATCHES "${inicio}")
      continue()
    endif()
    if(NOT linha MATCHES "${inicio}([A-Za-z0-9_$]+)[ \t]+ON[ \t]+([A-Za-z0-9_$]+)")
      message(FATAL_ERROR "${ENTRADA}: a CREATE INDEX whose name and table are not on its first line: ${linha}")
    endif()
    string(TOUPPER "${CMAKE_MATCH_4}" nome)
    string(TOUPPER "${CMAKE_MATCH_5}" tabela)
    string(APPEND texto "{\"${nome}\", \"${tabela}\"},\n")
  endforeach()
  if(texto STREQUAL "")
    message(FATAL_ERROR "${ENTRADA} makes no index")
  endif()
  file(WRITE "${SAIDA}.novo" "${texto}")
  file(COPY_FILE "${SAIDA}.novo" "${SAIDA}" ONLY_IF_DIFFERENT)
  file(REMOVE "${SAIDA}.novo")
else()
  set(indices_listas ${CMAKE_BINARY_DIR}/generated/app/indices_listas.inc)
  add_custom_command(
    OUTPUT ${indices_listas}
    COMMAND ${CMAKE_COMMAND} -DENTRADA=${CMAKE_SOURCE_DIR}/db/main_sort_indexes.sql -DSAIDA=${indices_listas}
            -P ${CMAKE_SOURCE_DIR}/cmake/indices_listas.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/db/main_sort_indexes.sql ${CMAKE_SOURCE_DIR}/cmake/indices_listas.cmake
    COMMENT "Listing the indexes of db/main_sort_indexes.sql")
  target_sources(tolv_app PRIVATE ${indices_listas})
  target_include_directories(tolv_app PRIVATE ${CMAKE_BINARY_DIR}/generated)
endif()
