# The top-level folder of a path below a root; "." for a file at the root itself. The floors
# checks name a file's floor by it.
function(top_folder root path out)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${root} OUTPUT_VARIABLE relative)
    string(FIND "${relative}" "/" slash)
    if(slash EQUAL -1)
        set(${out} "." PARENT_SCOPE)
    else()
        string(SUBSTRING "${relative}" 0 ${slash} top)
        set(${out} "${top}" PARENT_SCOPE)
    endif()
endfunction()
