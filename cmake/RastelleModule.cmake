# One static library per engine layer. Sources are every .cpp under the folder, so
# adding a file needs no edit here; a layer names the layers it may use in DEPENDS.
# The layers and what each links, for the layering check (tests/CMakeLists.txt): a folder
# may include only its own headers and those of the libraries it links.
function(rastelle_layer target folder)
  string(REPLACE ";" "," _deps "${ARGN}")
  set_property(GLOBAL APPEND PROPERTY RASTELLE_LAYERS "${target}:${folder}:${_deps}")
endfunction()

function(rastelle_module name)
  cmake_parse_arguments(M "" "" "DEPENDS;PRIVATE_DEPENDS;EXCLUDE" ${ARGN})
  file(RELATIVE_PATH _folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  rastelle_layer(${name} ${_folder} ${M_DEPENDS} ${M_PRIVATE_DEPENDS})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(_ex IN LISTS M_EXCLUDE)
    list(FILTER _src EXCLUDE REGEX "${_ex}")
  endforeach()
  if(_src)
    add_library(${name} STATIC ${_src})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${M_DEPENDS} PRIVATE ${M_PRIVATE_DEPENDS})
    rastelle_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${M_DEPENDS})
  endif()
endfunction()

# One GoogleTest executable per folder of tests/, discovered test by test by CTest.
function(rastelle_test_suite name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    RASTELLE_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    RASTELLE_CORPUS_DIR="${RASTELLE_CORPUS_DIR}"
    RASTELLE_TEST_IMAGES_DIR="${CMAKE_SOURCE_DIR}/tests/data/images"
    RASTELLE_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  rastelle_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()
