# Fails when a file of the diagnostic core includes a project header that is not itself a core
# file, or a header of the toolkit's window modules by its module path (which the core's include
# paths would otherwise let through). Compiling and linking the core catch the rest of its reaches
# into the windows; this also catches inline window helpers and bare declarations.
#   cmake -DFILES=<list file: the core's files, one a line> -DSOURCE_DIR=<src> -P CheckCoreIncludes.cmake
cmake_minimum_required(VERSION 3.25)

file(STRINGS ${FILES} listed)
set(core "")
foreach(path IN LISTS listed)
    cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY ${SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE path)
    list(APPEND core ${path})
endforeach()

set(faults "")
foreach(path IN LISTS core)
    cmake_path(IS_PREFIX SOURCE_DIR ${path} NORMALIZE inside)
    if(NOT inside) # generated from the project's own tools
        continue()
    endif()
    file(STRINGS ${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    cmake_path(GET path PARENT_PATH folder)
    foreach(line IN LISTS includes)
        if(line MATCHES "<(QtWidgets|QtGui|QtPrintSupport)/")
            list(APPEND faults "${path}: ${line}")
        elseif(line MATCHES "\"([^\"]+)\"")
            set(name ${CMAKE_MATCH_1})
            # Quoted names are looked up beside the file first, then in the source tree.
            foreach(base IN ITEMS ${folder} ${SOURCE_DIR})
                cmake_path(ABSOLUTE_PATH name BASE_DIRECTORY ${base} NORMALIZE OUTPUT_VARIABLE found)
                if(EXISTS ${found})
                    if(NOT found IN_LIST core)
                        list(APPEND faults "${path}: ${line}")
                    endif()
                    break()
                endif()
            endforeach()
        endif()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "The core includes what is not core:\n  ${text}")
endif()
list(LENGTH core count)
message(STATUS "${count} core files include only core headers")
