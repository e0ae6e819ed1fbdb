# Fails when PROGRAM is linked against the shared library LIBRARY (a name such as libQt6Widgets).
# Usage: cmake -DREADELF=... -DPROGRAM=... -DLIBRARY=... -P CheckNotLinked.cmake
execute_process(COMMAND ${READELF} --dynamic ${PROGRAM}
    OUTPUT_VARIABLE _dynamic RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
    message(FATAL_ERROR "${READELF} could not read ${PROGRAM}")
endif()
if(_dynamic MATCHES "\\(NEEDED\\)[^\n]*\\[${LIBRARY}\\.")
    message(FATAL_ERROR "${PROGRAM} is linked against ${LIBRARY}")
endif()
