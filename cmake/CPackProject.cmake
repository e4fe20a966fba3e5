# Read by cpack as it makes the package: the version and the file times of the commit packed now,
# not of the one the build folder was configured at (a checkout moves on without a new configure).
include("${CPACK_KELVARO_SOURCE_DIR}/cmake/PackageVersion.cmake")
kelvaro_package_version("${CPACK_KELVARO_SOURCE_DIR}" "${CPACK_KELVARO_BASE_VERSION}" version epoch)
set(CPACK_PACKAGE_VERSION ${version})
if(NOT epoch STREQUAL "")
    # cpack gives every file and member of the package this time.
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
