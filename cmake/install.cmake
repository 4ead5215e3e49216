# `cmake --install build [--prefix P]`: the program in P/bin, its web files
# (with the browser libraries) and db/ scripts in P/share/tolvarinda, where it
# finds them by default, the example settings beside them and the systemd unit
# in P/lib/systemd/system, its paths those of this install (the settings in
# /etc/tolvarinda when P is /usr or /usr/local, else in P/etc/tolvarinda).
include(GNUInstallDirs)

# A build's program finds the same folders beside itself.
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/web ${CMAKE_BINARY_DIR}/web SYMBOLIC)
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/db ${CMAKE_BINARY_DIR}/db SYMBOLIC)
# The pages load the browser libraries: building the program copies them.
add_dependencies(tolvarinda web_vendor)

install(TARGETS tolvarinda RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/web/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tolvarinda/web)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/db/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tolvarinda/db FILES_MATCHING PATTERN "*.sql")
install(FILES ${CMAKE_SOURCE_DIR}/deploy/tolvarinda.ini.exemplo DESTINATION ${CMAKE_INSTALL_DATADIR}/tolvarinda)
# Filled in at install time, so `--prefix` is what the unit starts.
install(CODE "
  set(TOLV_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  set(TOLV_SYSCONFDIR \"\${CMAKE_INSTALL_PREFIX}/etc\")
  # A system-wide install reads its settings from /etc/tolvarinda.
  if(CMAKE_INSTALL_PREFIX MATCHES \"^/usr(/local)?/?\$\")
    set(TOLV_SYSCONFDIR /etc)
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/deploy/tolvarinda.service.in
                 ${CMAKE_BINARY_DIR}/tolvarinda.service @ONLY)
  file(INSTALL ${CMAKE_BINARY_DIR}/tolvarinda.service
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\")
")
