# The sources of the calling folder, so that a new unit needs no edit here. ONLY and EXCEPT
# (regular expressions on the file name) split a folder between targets.
function(velnara_glob_sources out)
    cmake_parse_arguments(ARG "" "ONLY;EXCEPT" "" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(ARG_ONLY)
        list(FILTER _sources INCLUDE REGEX "/${ARG_ONLY}$")
    endif()
    if(ARG_EXCEPT)
        list(FILTER _sources EXCLUDE REGEX "/${ARG_EXCEPT}$")
    endif()
    set(${out} ${_sources} PARENT_SCOPE)
endfunction()

# Lets the target include the files of the calling folder as "<folder>/Name.h", and nothing else of
# the tree: its include folder holds only a link to this folder. Together with LINKS, which pass on
# the include folders of the layers below, an include of a higher layer does not compile.
function(velnara_expose_folder target scope)
    get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(_root ${CMAKE_BINARY_DIR}/include/${_folder})
    file(MAKE_DIRECTORY ${_root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${_root}/${_folder} SYMBOLIC)
    target_include_directories(${target} ${scope} ${_root})
endfunction()

# One static library per layer, made of the sources of the layer's folder (ONLY, EXCEPT: see
# velnara_glob_sources). LINKS are the layers below that it may use.
function(velnara_add_layer target)
    cmake_parse_arguments(ARG "" "ONLY;EXCEPT" "LINKS" ${ARGN})
    velnara_glob_sources(_sources ONLY "${ARG_ONLY}" EXCEPT "${ARG_EXCEPT}")
    add_library(${target} STATIC ${_sources})
    velnara_expose_folder(${target} PUBLIC)
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
endfunction()

# Qt is not built with the sanitizers, so what it synchronises on its own threads looks like races,
# and what a system library keeps to the end like leaks: the program and the test programs of such
# a build carry the suppressions.
function(velnara_link_sanitizer_support target)
    if(TARGET velnara_sanitizer_support)
        target_link_libraries(${target} PRIVATE velnara_sanitizer_support)
    endif()
endfunction()

# One GoogleTest binary per test folder (or per ONLY/EXCEPT part of one); it reaches the layers in
# LINKS and the tests' own headers as "tests/...". QT tests get a QApplication on the offscreen
# platform; they share no display, so they may run in parallel.
function(velnara_add_tests target)
    cmake_parse_arguments(ARG "QT" "ONLY;EXCEPT" "LINKS;LABELS" ${ARGN})
    velnara_glob_sources(_sources ONLY "${ARG_ONLY}" EXCEPT "${ARG_EXCEPT}")
    if(NOT _sources)
        return()
    endif()
    add_executable(${target} ${_sources})
    if(ARG_QT)
        target_link_libraries(${target} PRIVATE velnara_test_qtmain Qt6::Test)
    else()
        target_link_libraries(${target} PRIVATE GTest::gtest_main)
    endif()
    target_link_libraries(${target} PRIVATE velnara_test_support ${ARG_LINKS} GTest::gtest GTest::gmock)
    velnara_link_sanitizer_support(${target})
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        NO_PRETTY_VALUES
        PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 120
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
