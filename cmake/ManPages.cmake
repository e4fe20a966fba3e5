# The manual pages as one copy of the programs reads them: @VERSION@ the version its build was
# numbered (the record the build keeps, VERSION without one) and @DELIVERED@ the folder its
# delivered files are read from. The build makes those of the build folder's programs
# (build/dist), which a reader can open before installing; cmake/InstallManPages.cmake those it
# installs.
#
# As a script: cmake -DPAGES=a.1;b.1 -DFOLDER=dir -DDELIVERED_DIR=dir -DRECORD=file -DVERSION=1.0.0
# -P ManPages.cmake. A page that already reads so is left untouched.
function(kelvaro_make_man_pages pages folder delivered record fallback_version)
    set(VERSION "${fallback_version}")
    if(EXISTS "${record}")
        include("${record}")
        set(VERSION "${KELVARO_BUILT_VERSION}")
    endif()
    string(REPLACE "-" "\\-" DELIVERED "${delivered}")
    foreach(page IN LISTS pages)
        get_filename_component(name "${page}" NAME)
        configure_file("${page}" "${folder}/${name}" @ONLY)
    endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    kelvaro_make_man_pages("${PAGES}" "${FOLDER}" "${DELIVERED_DIR}" "${RECORD}" "${VERSION}")
endif()
