# What `cmake --install` puts beside the program, and the packages CPack makes of it: a Debian
# package on Linux (the `package` preset), a zip for Windows (the `windows` preset).

set(KURVALINA_MAINTAINER "Kurvalina developers <kurvalina@example.org>"
    CACHE STRING "Who answers for the packages: the Debian package's Maintainer field")

# Directories as Debian wants them whatever the umask of whoever builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
    # The zip unpacks to the program with its README and licence beside it.
    install(TARGETS kurvalina RUNTIME DESTINATION .)
    install(FILES README.md LICENSE DESTINATION .)
else()
    include(GNUInstallDirs)
    install(TARGETS kurvalina RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    include(${CMAKE_CURRENT_LIST_DIR}/DebianChangelog.cmake)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
    kurvalina_debian_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md
                               ${PROJECT_BINARY_DIR}/packaging/changelog "${KURVALINA_MAINTAINER}")

    # Compressed as Debian policy asks: the best ratio, and no name or time stamp, so the same
    # sources give the same package.
    find_program(GZIP_EXECUTABLE gzip REQUIRED)
    add_custom_command(
        OUTPUT packaging/kurvalina.1.gz packaging/changelog.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/kurvalina.1 packaging/
        COMMAND ${GZIP_EXECUTABLE} -9nf packaging/kurvalina.1
        COMMAND ${GZIP_EXECUTABLE} -9nkf packaging/changelog
        DEPENDS docs/kurvalina.1 ${PROJECT_BINARY_DIR}/packaging/changelog
        VERBATIM)
    add_custom_target(kurvalina_docs ALL
                      DEPENDS packaging/kurvalina.1.gz packaging/changelog.gz)

    # Stripped as Debian's tools strip: the compilers' notes in .comment go with the symbols.
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:kurvalina>\"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()")
    install(FILES ${PROJECT_BINARY_DIR}/packaging/kurvalina.1.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES README.md packaging/copyright
                  ${PROJECT_BINARY_DIR}/packaging/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plot the logistic curve in the terminal window")
set(CPACK_PACKAGE_CONTACT "${KURVALINA_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "Kurvalina turns its own terminal window into a 700 x 700-pixel drawing area:\n"
        "it titles, places and clears the window, draws an axis cross, plots the\n"
        "logistic function 1/(1+e^-x) for x in [-5, 5] one pixel column at a time\n"
        "while a status line reports every sample, draws one period of a sine wave,\n"
        "rings the bell and waits for a key. It takes no arguments.\n"
        "\n"
        "The picture is drawn with kitty graphics or sixel where the terminal offers\n"
        "them, and otherwise with Unicode braille characters in 24-bit colour.")
endif()
include(CPack)
