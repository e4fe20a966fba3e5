# Read by cpack as it makes the package: the version and the file times of the commit the programs
# were last built of, which kelvaro-cli --version names, not of the one the build folder was
# configured at (a checkout moves on without a new configure), nor of a commit made since the
# build, whose programs the package would not hold. Without a build's record, the commit's now.
if(EXISTS "${CPACK_KELVARO_VERSION_RECORD}")
    include("${CPACK_KELVARO_VERSION_RECORD}")
    set(version ${KELVARO_BUILT_VERSION})
    set(epoch ${KELVARO_BUILT_EPOCH})
    if(DEFINED ENV{SOURCE_DATE_EPOCH} AND "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
        set(epoch $ENV{SOURCE_DATE_EPOCH})
    endif()
else()
    include("${CPACK_KELVARO_SOURCE_DIR}/cmake/PackageVersion.cmake")
    kelvaro_package_version("${CPACK_KELVARO_SOURCE_DIR}" "${CPACK_KELVARO_BASE_VERSION}" version epoch)
endif()
set(CPACK_PACKAGE_VERSION ${version})
if(NOT epoch STREQUAL "")
    # cpack gives every file and member of the package this time.
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
