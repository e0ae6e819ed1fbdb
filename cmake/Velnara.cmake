# One static library per layer, made of every source in the layer's folder, so that a new unit
# needs no edit here.
function(velnara_add_layer target)
    cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${target} STATIC ${_sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
endfunction()

# One GoogleTest binary per test folder. OFFSCREEN tests get a QApplication on the offscreen
# platform; they share no display, so they may run in parallel.
function(velnara_add_tests target)
    cmake_parse_arguments(ARG "QT" "" "LINKS;LABELS" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(NOT _sources)
        return()
    endif()
    add_executable(${target} ${_sources})
    if(ARG_QT)
        target_link_libraries(${target} PRIVATE velnara_test_qtmain Qt6::Test)
    else()
        target_link_libraries(${target} PRIVATE GTest::gtest_main)
    endif()
    target_link_libraries(${target} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock)
    if(VELNARA_SANITIZE MATCHES "thread")
        target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/TsanSuppressions.cpp)
    endif()
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        NO_PRETTY_VALUES
        PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 120
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
