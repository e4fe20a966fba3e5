# Run by the installation: the manual pages, with @DELIVERED@ the delivered files' folder under
# the prefix installed into and @VERSION@ the package's version (kelvaro-cli --version's), compressed
# with gzip -9n (no name or time: the same bytes each time). Its variables come from
# cmake/Install.cmake.
include("${CMAKE_CURRENT_LIST_DIR}/ManPages.cmake")
kelvaro_make_man_pages("${KELVARO_PAGES}" "${KELVARO_PAGES_MADE}" "${CMAKE_INSTALL_PREFIX}/${KELVARO_DELIVERED_DIR}"
                       "${KELVARO_VERSION_RECORD}" "${VERSION}")
set(made)
foreach(page IN LISTS KELVARO_PAGES)
    get_filename_component(name "${page}" NAME)
    execute_process(COMMAND "${KELVARO_GZIP}" -9nf "${KELVARO_PAGES_MADE}/${name}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "gzip could not compress ${KELVARO_PAGES_MADE}/${name}")
    endif()
    list(APPEND made "${KELVARO_PAGES_MADE}/${name}.gz")
endforeach()
file(INSTALL ${made} DESTINATION "${CMAKE_INSTALL_PREFIX}/${KELVARO_MAN_DIR}")
