# Fails when the program that holds the whole diagnostic core needs a library of the toolkit's
# window modules at run time.
#   cmake -DREADELF=<readelf> -DPROGRAM=<kelvaro-core-check> -P CheckCoreLibraries.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${READELF} cannot read ${PROGRAM}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" lines "${dynamic}")
set(needed "")
foreach(line IN LISTS lines)
    if(line MATCHES "\\[([^]]+)\\]")
        list(APPEND needed ${CMAKE_MATCH_1})
    endif()
endforeach()
if(NOT needed MATCHES "libQt6Core")
    message(FATAL_ERROR "${PROGRAM} does not link the core's toolkit library:\n${dynamic}")
endif()
if(needed MATCHES "libQt6(Widgets|Gui|PrintSupport)")
    message(FATAL_ERROR "The core needs a window library: ${needed}")
endif()
message(STATUS "The core needs: ${needed}")
