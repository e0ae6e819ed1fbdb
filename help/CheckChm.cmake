# Checks the built help file: cmake -DCHM= -DCHMLS= -DFILES= -P CheckChm.cmake
if(NOT EXISTS "${CHM}")
    message(FATAL_ERROR "${CHM} is missing")
endif()
file(SIZE "${CHM}" size)
if(NOT size GREATER 0)
    message(FATAL_ERROR "${CHM} is empty")
endif()

execute_process(
    COMMAND "${CHMLS}" --no-page --name-only list "${CHM}"
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "chmls cannot list ${CHM}")
endif()
foreach(name IN LISTS FILES)
    if(name MATCHES "\\.hhp$")
        continue() # the project is compiled, not stored
    endif()
    string(FIND "${listing}" "/${name}\n" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "${CHM} lacks ${name}:\n${listing}")
    endif()
endforeach()
