# Writes the package's Debian changelog from CHANGELOG.md, so the release notes live in one place:
# every released version ("## [1.0] - 2026-12-16") becomes an entry, and its "### Added" and the
# like become items holding the bullets under them. The newest release must be this version.
function(kurvalina_debian_changelog markdown output maintainer)
    file(READ "${markdown}" text)
    string(PREPEND text "\n")
    # String operations only: list operations would split the notes at semicolons.
    string(REGEX MATCHALL "\n## \\[[^]\n]+\\] - [0-9]+-[0-9]+-[0-9]+" headings "${text}")
    if(NOT headings)
        message(FATAL_ERROR "${markdown} has no released version")
    endif()
    set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    set(weekday_names Sun Mon Tue Wed Thu Fri Sat)
    set(entries "")
    foreach(heading IN LISTS headings)
        string(REGEX MATCH "\\[([^]]+)\\] - ([0-9]+)-0*([0-9]+)-0*([0-9]+)" _ "${heading}")
        set(version "${CMAKE_MATCH_1}")
        set(year "${CMAKE_MATCH_2}")
        set(month "${CMAKE_MATCH_3}")
        set(day "${CMAKE_MATCH_4}")
        if(entries STREQUAL "" AND NOT version STREQUAL PROJECT_VERSION)
            message(FATAL_ERROR "The newest release in ${markdown} is ${version}, but the project's "
                                "version is ${PROJECT_VERSION}: add its notes")
        endif()

        # The day of the week (Sakamoto's method), which the Debian date names.
        set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
        math(EXPR index "${month} - 1")
        list(GET month_offsets ${index} offset)
        list(GET month_names ${index} month_name)
        set(y ${year})
        if(month LESS 3)
            math(EXPR y "${y} - 1")
        endif()
        math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
        list(GET weekday_names ${weekday} weekday_name)
        if(day LESS 10)
            set(day "0${day}")
        endif()

        # The notes run from the heading to the next heading of a version.
        string(FIND "${text}" "${heading}" start)
        string(LENGTH "${heading}" length)
        math(EXPR start "${start} + ${length}")
        string(SUBSTRING "${text}" ${start} -1 notes)
        string(FIND "${notes}" "\n## " end)
        string(SUBSTRING "${notes}" 0 ${end} notes)
        # Continuation lines first, so the items made next are not taken for them.
        string(REGEX REPLACE "\n  ([^ \n])" "\n      \\1" notes "${notes}")
        string(REGEX REPLACE "\n- " "\n    - " notes "${notes}")
        string(REGEX REPLACE "\n### ([^\n]+)" "\n  * \\1:" notes "${notes}")
        string(REGEX REPLACE "\n\n+" "\n" notes "${notes}")
        string(STRIP "${notes}" notes)

        string(APPEND entries "kurvalina (${version}) unstable; urgency=medium\n\n  ${notes}\n\n"
               " -- ${maintainer}  ${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000\n\n")
    endforeach()
    string(STRIP "${entries}" entries)
    file(WRITE "${output}" "${entries}\n")
endfunction()
