# Feature catalog -> enumeration headers, feature X-macro lists and the virtual devices'
# GenApi descriptions. Included by the top-level CMakeLists.txt.
if(NOT Python3_Interpreter_FOUND)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
endif()

set(TERVOLO_CATALOG_DIR "${CMAKE_CURRENT_LIST_DIR}")
set(TERVOLO_GENERATED_DIR "${PROJECT_BINARY_DIR}/generated")
set(TERVOLO_GENERATED_DATA "${TERVOLO_GENERATED_DIR}/data")

file(GLOB TERVOLO_CATALOG_TABLES CONFIGURE_DEPENDS "${TERVOLO_CATALOG_DIR}/data/*.tsv")
execute_process(
  COMMAND "${Python3_EXECUTABLE}" "${TERVOLO_CATALOG_DIR}/generate.py" --list-outputs
  OUTPUT_VARIABLE _catalog_outputs
  OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" _catalog_outputs "${_catalog_outputs}")
set(TERVOLO_CATALOG_HEADERS "")
set(TERVOLO_CATALOG_DATA "")
foreach(_output IN LISTS _catalog_outputs)
  if(_output MATCHES "^data/")
    list(APPEND TERVOLO_CATALOG_DATA "${TERVOLO_GENERATED_DIR}/${_output}")
  else()
    list(APPEND TERVOLO_CATALOG_HEADERS "${TERVOLO_GENERATED_DIR}/${_output}")
  endif()
endforeach()

# The generator rewrites a header only when its text changed, so headers are byproducts
# (editing one table rebuilds only what includes the changed header); the stamp and the
# device descriptions are the outputs.
set(_catalog_stamp "${TERVOLO_GENERATED_DIR}/catalog.stamp")
add_custom_command(
  OUTPUT "${_catalog_stamp}" ${TERVOLO_CATALOG_DATA}
  BYPRODUCTS ${TERVOLO_CATALOG_HEADERS}
  COMMAND "${Python3_EXECUTABLE}" "${TERVOLO_CATALOG_DIR}/generate.py" "${TERVOLO_GENERATED_DIR}"
          --stamp "${_catalog_stamp}"
  DEPENDS "${TERVOLO_CATALOG_DIR}/generate.py" "${TERVOLO_CATALOG_DIR}/feature_docs.py" ${TERVOLO_CATALOG_TABLES}
  COMMENT "Generating feature headers and virtual device descriptions from the catalog"
  VERBATIM)
add_custom_target(tervolo_catalog DEPENDS "${_catalog_stamp}" ${TERVOLO_CATALOG_DATA})
add_dependencies(tervolo_generated tervolo_catalog)

# Device descriptions and register layouts beside the installed libraries.
install(FILES ${TERVOLO_CATALOG_DATA} DESTINATION corvane_data)
