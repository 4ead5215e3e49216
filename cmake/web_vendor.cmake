# Copies the browser libraries from node_modules (installed by `npm ci` from
# package-lock.json) into web/vendor, where the server serves them.
set(TOLV_VENDOR_FILES
  "tabulator-tables/dist/js/tabulator.min.js|tabulator"
  "tabulator-tables/dist/css/tabulator_simple.min.css|tabulator"
  "air-datepicker/air-datepicker.js|air-datepicker"
  "air-datepicker/air-datepicker.css|air-datepicker"
  "inputmask/dist/inputmask.min.js|inputmask"
  "@event-calendar/build/dist/event-calendar.min.js|event-calendar"
  "@event-calendar/build/dist/event-calendar.min.css|event-calendar"
)

if(CMAKE_SCRIPT_MODE_FILE)
  # Run as a script: copy them all, or fail naming every one missing. A
  # program without them serves pages that stay blank, so the build stops.
  set(missing "")
  foreach(entry IN LISTS TOLV_VENDOR_FILES)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 source)
    if(NOT EXISTS "${SOURCE_DIR}/node_modules/${source}")
      string(APPEND missing "\n  node_modules/${source}")
    endif()
  endforeach()
  if(missing)
    message(FATAL_ERROR "The browser libraries are missing:${missing}\n"
                        "Fetch them with scripts/setup (or npm ci in ${SOURCE_DIR}) and build again.")
  endif()
  foreach(entry IN LISTS TOLV_VENDOR_FILES)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 source)
    list(GET parts 1 folder)
    file(COPY "${SOURCE_DIR}/node_modules/${source}" DESTINATION "${SOURCE_DIR}/web/vendor/${folder}")
    # COPY keeps the package's old dates, which would leave the copy older
    # than package-lock.json, so copied again at every build.
    get_filename_component(name "${source}" NAME)
    file(TOUCH "${SOURCE_DIR}/web/vendor/${folder}/${name}")
  endforeach()
  file(TOUCH "${STAMP}")
else()
  # The copies are outputs too: removed from web/vendor (a clean of the
  # source tree), they are copied again though the stamp is still there.
  set(vendor_outputs "")
  foreach(entry IN LISTS TOLV_VENDOR_FILES)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 source)
    list(GET parts 1 folder)
    get_filename_component(name "${source}" NAME)
    list(APPEND vendor_outputs "${CMAKE_SOURCE_DIR}/web/vendor/${folder}/${name}")
  endforeach()
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/web_vendor.stamp ${vendor_outputs}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DSTAMP=${CMAKE_BINARY_DIR}/web_vendor.stamp
            -P ${CMAKE_SOURCE_DIR}/cmake/web_vendor.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/package-lock.json ${CMAKE_SOURCE_DIR}/cmake/web_vendor.cmake
    COMMENT "Copying browser libraries into web/vendor")
  add_custom_target(web_vendor ALL DEPENDS ${CMAKE_BINARY_DIR}/web_vendor.stamp)
endif()
