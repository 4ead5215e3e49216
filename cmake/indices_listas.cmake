# db/main_sort_indexes.sql as a C++ string literal, in
# <build>/generated/app/indices_listas.inc: the program checks the main
# database's indexes against the script's definitions, and makes those it
# lacks, so the script stays the one list of them.
if(CMAKE_SCRIPT_MODE_FILE)
  # Run as a script: -DENTRADA=<the .sql> -DSAIDA=<the .inc>.
  file(READ "${ENTRADA}" texto)
  if(texto MATCHES "\\)tolv\"")
    message(FATAL_ERROR "${ENTRADA} holds the literal's end )tolv\"")
  endif()
  file(WRITE "${SAIDA}.novo" "R\"tolv(${texto})tolv\"\n")
  file(COPY_FILE "${SAIDA}.novo" "${SAIDA}" ONLY_IF_DIFFERENT)
  file(REMOVE "${SAIDA}.novo")
else()
  set(indices_listas ${CMAKE_BINARY_DIR}/generated/app/indices_listas.inc)
  add_custom_command(
    OUTPUT ${indices_listas}
    COMMAND ${CMAKE_COMMAND} -DENTRADA=${CMAKE_SOURCE_DIR}/db/main_sort_indexes.sql -DSAIDA=${indices_listas}
            -P ${CMAKE_SOURCE_DIR}/cmake/indices_listas.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/db/main_sort_indexes.sql ${CMAKE_SOURCE_DIR}/cmake/indices_listas.cmake
    COMMENT "Embedding db/main_sort_indexes.sql")
  target_sources(tolv_app PRIVATE ${indices_listas})
  target_include_directories(tolv_app PRIVATE ${CMAKE_BINARY_DIR}/generated)
endif()
