# Fails when a file of the windows reaches above its floor: an include of a header in a folder
# higher in FLOORS (the top-level folders of ROOT, top first; "." is ROOT itself) other than the
# edges EXCEPTIONS names ("from>to"), an include of the shell's window headers (SHELL/frm*.h) from
# beneath the shell, or a read of another window's label, text field or button through its
# instance (frmX::instance().lbl..., txt..., cmd...) from beneath the shell. A folder without a
# floor fails as well, so a new one gets its place.
#   cmake -DROOT=<folder> -DFLOORS=<top>,...,<bottom> -DSHELL=<folder> [-DEXCEPTIONS=a>b,...] -P CheckWindowFloors.cmake
cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" floors "${FLOORS}")
string(REPLACE "," ";" exceptions "${EXCEPTIONS}")

# The floor of a file or header below ROOT: its top-level folder, "." for ROOT itself.
function(floor_of path out)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${ROOT} OUTPUT_VARIABLE relative)
    string(FIND "${relative}" "/" slash)
    if(slash EQUAL -1)
        set(${out} "." PARENT_SCOPE)
    else()
        string(SUBSTRING "${relative}" 0 ${slash} top)
        set(${out} "${top}" PARENT_SCOPE)
    endif()
endfunction()

list(FIND floors "${SHELL}" shellLevel)
if(shellLevel EQUAL -1)
    message(FATAL_ERROR "The shell ${SHELL} has no floor in ${FLOORS}")
endif()

set(faults "")
file(GLOB_RECURSE files LIST_DIRECTORIES false "${ROOT}/*.h" "${ROOT}/*.cpp")
list(LENGTH files count)
if(count EQUAL 0)
    message(FATAL_ERROR "No files under ${ROOT}")
endif()
foreach(path IN LISTS files)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${ROOT} OUTPUT_VARIABLE name)
    floor_of(${path} from)
    list(FIND floors "${from}" fromLevel)
    if(fromLevel EQUAL -1)
        list(APPEND faults "${name}: the folder ${from} has no floor")
        continue()
    endif()
    cmake_path(GET path PARENT_PATH folder)
    file(STRINGS ${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
        string(REGEX MATCH "\"([^\"]+)\"" quoted "${line}")
        set(header "${CMAKE_MATCH_1}")
        # As the compiler looks: beside the file first, then from the include root.
        cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY ${folder} NORMALIZE OUTPUT_VARIABLE found)
        if(NOT EXISTS ${found})
            cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY ${ROOT} NORMALIZE OUTPUT_VARIABLE found)
            if(NOT EXISTS ${found})
                continue() # the core's
            endif()
        endif()
        floor_of(${found} to)
        if(fromLevel GREATER shellLevel AND to STREQUAL SHELL AND header MATCHES "(^|/)frm[^/]*\\.h$")
            list(APPEND faults "${name}: ${line} (a window includes the shell)")
            continue()
        endif()
        list(FIND floors "${to}" toLevel)
        if(toLevel LESS fromLevel AND NOT toLevel EQUAL -1 AND NOT "${from}>${to}" IN_LIST exceptions)
            list(APPEND faults "${name}: ${line} (${from} is beneath ${to})")
        endif()
    endforeach()
    if(fromLevel LESS_EQUAL shellLevel)
        continue()
    endif()
    # A window's widgets are its own: its own class may name them, no other may.
    file(READ ${path} text)
    # The text as one list item: no separators, no brackets that would join items.
    string(REGEX REPLACE "[][;]" " " text "${text}")
    # A widget is named, not called: what follows its name is no opening bracket (cmdExit_Click() is
    # a handler).
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*::instance\\(\\)[ \t]*(\\.|->)[ \t]*(lbl|txt|cmd)[A-Za-z0-9_]*[ \t]*[^A-Za-z0-9_ \t(]" reads "${text}")
    foreach(read IN LISTS reads)
        string(REGEX MATCH "^[A-Za-z_][A-Za-z0-9_]*" class "${read}")
        string(REGEX MATCH "(^|\n)[A-Za-z][^\n]*[ *&]${class}::[A-Za-z_~][A-Za-z0-9_]*\\(" defines "${text}")
        if(NOT defines)
            string(REGEX REPLACE "[ \t]*[^A-Za-z0-9_ \t]$" "" read "${read}")
            list(APPEND faults "${name}: ${read} (another window's widget)")
        endif()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "The windows reach above their floors:\n  ${text}")
endif()
message(STATUS "${count} files keep to the floors ${FLOORS}")
