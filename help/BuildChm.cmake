# Compiles the help file: cmake -DSOURCE_DIR= -DWORK_DIR= -DFILES= -DPROJECT_FILE= -DOUTPUT=
# -DCHMCMD= -DICONV= -P BuildChm.cmake
#
# A Russian help file is read in code page 1251 by its viewers: the title, the contents, the
# index and the page titles that chmcmd copies into it byte for byte. The sources are UTF-8, so
# every file is converted on the way and the pages say so in their charset.

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

foreach(name IN LISTS FILES)
    file(READ "${SOURCE_DIR}/${name}" text)
    string(REPLACE "charset=utf-8" "charset=windows-1251" text "${text}")
    string(REPLACE "charset=\"utf-8\"" "charset=\"windows-1251\"" text "${text}")
    file(WRITE "${WORK_DIR}/${name}.utf8" "${text}")
    execute_process(
        COMMAND "${ICONV}" -f UTF-8 -t CP1251 "${WORK_DIR}/${name}.utf8"
        OUTPUT_FILE "${WORK_DIR}/${name}"
        ERROR_VARIABLE error
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "help/${name} does not convert to code page 1251: ${error}")
    endif()
    file(REMOVE "${WORK_DIR}/${name}.utf8")
endforeach()

execute_process(
    COMMAND "${CHMCMD}" "${PROJECT_FILE}"
    WORKING_DIRECTORY "${WORK_DIR}"
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    RESULT_VARIABLE result)
string(REGEX REPLACE "\n+$" "" output "${output}")
get_filename_component(chm_name "${PROJECT_FILE}" NAME_WE)
set(chm "${WORK_DIR}/${chm_name}.chm")
set(size 0)
if(EXISTS "${chm}")
    file(SIZE "${chm}" size)
endif()
if(NOT result EQUAL 0 OR output MATCHES "Warning|Error" OR NOT size GREATER 0)
    message(FATAL_ERROR "chmcmd failed (exit status ${result}):\n${output}")
endif()
message(STATUS "chmcmd: ${output}")

get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_dir}")
file(COPY_FILE "${chm}" "${OUTPUT}")
