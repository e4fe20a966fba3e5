# The Debian package's version and file time, taken from the commit the package is made of, so that
# a package of a later commit replaces an installed one and the same commit gives the same package.
#
# kelvaro_package_version(SOURCE BASE VERSION_VAR EPOCH_VAR): in a git checkout the version is
# BASE+git<commit date>.<commit time>.<short hash>, the date and time UTC's (a later commit sorts
# higher, Debian sorts it after BASE itself, and a shallow clone numbers a commit as a whole one
# does, which a count of commits would not), and the time is the commit's; elsewhere BASE and the
# date of the changelog's first entry. A SOURCE_DATE_EPOCH given by the caller wins, as the
# reproducible-builds rules ask.
#
# As a script: cmake -DSOURCE=dir -DBASE=1.0.0 -P PackageVersion.cmake prints "VERSION EPOCH";
# with -DOUTPUT=file it writes the version into that header instead, as KELVARO_PACKAGE_VERSION,
# leaving a file that already says so untouched, so that the build compiles again only what a new
# commit changes; with -DRECORD=file as well, the version and time for cpack (KELVARO_BUILT_VERSION,
# KELVARO_BUILT_EPOCH), so that the package is numbered after the commit its programs were built of.

function(kelvaro_package_version source base version_var epoch_var)
    set(version ${base})
    set(epoch "")
    if(EXISTS "${source}/.git")
        find_program(KELVARO_GIT git)
        if(NOT KELVARO_GIT)
            message(WARNING "git is missing: the package of ${source} is numbered ${base}, as every other build of it")
        else()
            # safe.directory: root packs a checkout that another user owns, as the README's commands do.
            # The day is UTC's, so that every machine names the commit alike.
            execute_process(COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC
                                    "${KELVARO_GIT}" -c "safe.directory=${source}" -C "${source}" log -1 --format=%ct%n%cd%n%h --date=format-local:%Y%m%d.%H%M%S
                            RESULT_VARIABLE failed OUTPUT_VARIABLE head ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE
                            ENCODING UTF-8)
            string(REPLACE "\n" ";" head "${head}")
            list(LENGTH head fields)
            if(failed OR NOT fields EQUAL 3)
                message(WARNING "git cannot read the commit of ${source}: the package is numbered ${base}")
            else()
                list(GET head 0 epoch)
                list(GET head 1 time)
                list(GET head 2 hash)
                set(version "${base}+git${time}.${hash}")
            endif()
        endif()
    endif()
    if(epoch STREQUAL "" AND EXISTS "${source}/dist/changelog")
        # The trailer line of the first entry: " -- name <mail>  Wed, 16 Dec 2026 12:00:00 +0000".
        file(STRINGS "${source}/dist/changelog" trailer REGEX "^ -- " LIMIT_COUNT 1)
        if(trailer MATCHES "  [A-Za-z]+, ([0-9]+) ([A-Za-z]+) ([0-9]+) ([0-9:]+) ")
            set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
            list(FIND months "${CMAKE_MATCH_2}" month)
            math(EXPR month "${month} + 1")
            # Days since 1970 by the civil-from-days rule, then seconds.
            set(y ${CMAKE_MATCH_3})
            set(d ${CMAKE_MATCH_1})
            set(time ${CMAKE_MATCH_4})
            if(month LESS_EQUAL 2)
                math(EXPR y "${y} - 1")
                math(EXPR m "${month} + 9")
            else()
                math(EXPR m "${month} - 3")
            endif()
            math(EXPR days "365 * ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + (153 * ${m} + 2) / 5 + ${d} - 1 - 719468")
            string(REPLACE ":" ";" hms "${time}")
            list(GET hms 0 h)
            list(GET hms 1 min)
            list(GET hms 2 s)
            math(EXPR epoch "${days} * 86400 + ${h} * 3600 + ${min} * 60 + ${s}")
        endif()
    endif()
    if(DEFINED ENV{SOURCE_DATE_EPOCH} AND "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
        set(epoch $ENV{SOURCE_DATE_EPOCH})
    endif()
    set(${version_var} ${version} PARENT_SCOPE)
    set(${epoch_var} ${epoch} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    kelvaro_package_version("${SOURCE}" "${BASE}" version epoch)
    if(DEFINED OUTPUT)
        set(text "// Made by the build from the commit it builds: the version of its package.\n#pragma once\n#define KELVARO_PACKAGE_VERSION \"${version}\"\n")
        set(old "")
        if(EXISTS "${OUTPUT}")
            file(READ "${OUTPUT}" old)
        endif()
        if(NOT old STREQUAL text)
            file(WRITE "${OUTPUT}" "${text}")
        endif()
        if(DEFINED RECORD)
            file(WRITE "${RECORD}" "set(KELVARO_BUILT_VERSION \"${version}\")\nset(KELVARO_BUILT_EPOCH \"${epoch}\")\n")
        endif()
    else()
        execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${version} ${epoch}")
    endif()
endif()
