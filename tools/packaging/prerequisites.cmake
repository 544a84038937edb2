# Before anything is compiled: the Debian packages the build needs, named when missing instead
# of a package-configuration error later. The list is the one ./run installs (DEB_PACKAGES in
# run), so the two never disagree. Included by the top-level CMakeLists.txt.
option(TERVOLO_CHECK_DEBIAN_PACKAGES "Check for the Debian packages of run's DEB_PACKAGES before building" ON)

function(tervolo_debian_packages out)
  file(READ "${PROJECT_SOURCE_DIR}/run" run_script)
  if(NOT run_script MATCHES "\nDEB_PACKAGES=\\(([^)]*)\\)")
    message(FATAL_ERROR "run: no DEB_PACKAGES=(...) list")
  endif()
  string(REGEX REPLACE "#[^\n]*" "" packages "${CMAKE_MATCH_1}")
  string(STRIP "${packages}" packages)
  string(REGEX REPLACE "[ \t\r\n\\\\]+" ";" packages "${packages}")
  set(${out} "${packages}" PARENT_SCOPE)
endfunction()

if(TERVOLO_CHECK_DEBIAN_PACKAGES)
  tervolo_debian_packages(tervolo_deb_packages)
  find_program(TERVOLO_DPKG_QUERY dpkg-query)
  if(NOT TERVOLO_DPKG_QUERY)
    string(REPLACE ";" " " _list "${tervolo_deb_packages}")
    message(STATUS "Tervolo: not a Debian system; the build needs the equivalents of: ${_list}")
  else()
    # One query for all of them; a package dpkg has never heard of prints nothing.
    execute_process(COMMAND "${TERVOLO_DPKG_QUERY}" -W "-f=\${Package} \${Status}\\n" ${tervolo_deb_packages}
                    OUTPUT_VARIABLE _status ERROR_QUIET)
    set(_missing "")
    foreach(_package IN LISTS tervolo_deb_packages)
      if(NOT _status MATCHES "(^|\n)${_package}(:[a-z0-9]+)? [^\n]* installed(\n|$)")
        list(APPEND _missing "${_package}")
      endif()
    endforeach()
    if(_missing)
      string(REPLACE ";" " " _missing "${_missing}")
      message(FATAL_ERROR
        "\nTervolo cannot be built yet: these Debian packages are missing:\n"
        "    ${_missing}\n"
        "Install them, then build again:\n"
        "    sudo apt-get install --no-install-recommends ${_missing}\n"
        "(In a clone of the repository, ./run build installs them and builds.)\n")
    endif()
    list(LENGTH tervolo_deb_packages _count)
    message(STATUS "Tervolo: the ${_count} Debian build packages are installed")
  endif()
endif()
