# What `cmake --install` puts where, and the packages CPack makes of it: on Linux (the `package`
# preset) a Debian package of the program and one of the libraries for developers, libkurvalina-dev;
# for Windows (the `windows` preset) one zip of both.

# A project that takes Kurvalina in with add_subdirectory() installs its own files, not ours.
option(KURVALINA_INSTALL_PROGRAM "Install the program, its manual page and its documents"
       ${PROJECT_IS_TOP_LEVEL})
option(KURVALINA_INSTALL_LIBRARIES
       "Install the libraries with their headers, CMake package and pkg-config files"
       ${PROJECT_IS_TOP_LEVEL})

set(KURVALINA_MAINTAINER "Kurvalina developers <kurvalina@example.org>"
    CACHE STRING "Who answers for the packages: the Debian packages' Maintainer field")

# Directories as Debian wants them whatever the umask of whoever builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(GNUInstallDirs)

if(NOT WIN32 AND (KURVALINA_INSTALL_PROGRAM OR KURVALINA_INSTALL_LIBRARIES))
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
endif()

if(KURVALINA_INSTALL_PROGRAM)
    if(WIN32)
        # The zip unpacks to the program with its README and licence beside it.
        install(TARGETS kurvalina RUNTIME DESTINATION . COMPONENT program)
        install(FILES README.md LICENSE DESTINATION . COMPONENT program)
    else()
        install(TARGETS kurvalina RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
        # Stripped as Debian's tools strip: the compilers' notes in .comment go with the symbols.
        install(CODE "
            if(CMAKE_INSTALL_DO_STRIP)
                execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:kurvalina>\"
                    COMMAND_ERROR_IS_FATAL ANY)
            endif()"
            COMPONENT program)
        install(FILES ${PROJECT_BINARY_DIR}/packaging/kurvalina.1.gz
                DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
        install(FILES README.md packaging/copyright
                      ${PROJECT_BINARY_DIR}/packaging/changelog.gz
                DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
    endif()
endif()

if(KURVALINA_INSTALL_LIBRARIES)
    include(${CMAKE_CURRENT_LIST_DIR}/InstallLibraries.cmake)
endif()

# CPack's settings would replace those of a project that takes Kurvalina in.
if(NOT PROJECT_IS_TOP_LEVEL)
    return()
endif()
set(CPACK_PACKAGE_CONTACT "${KURVALINA_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_ALL program dev)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

    set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME kurvalina)
    set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION graphics)
    set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
    # Each package's first line is its own summary: CPack would put one shared summary first.
    string(CONCAT CPACK_DEBIAN_PROGRAM_DESCRIPTION
        "plot the logistic curve in the terminal window\n"
        "Kurvalina turns its own terminal window into a 700 x 700-pixel drawing area:\n"
        "it titles, places and clears the window, draws an axis cross, plots the\n"
        "logistic function 1/(1+e^-x) for x in [-5, 5] one pixel column at a time\n"
        "while a status line reports every sample, draws one period of a sine wave,\n"
        "rings the bell and waits for a key. It takes no arguments.\n"
        "\n"
        "The picture is drawn with kitty graphics or sixel where the terminal offers\n"
        "them, and otherwise with Unicode braille characters in 24-bit colour.")

    set(CPACK_DEBIAN_DEV_PACKAGE_NAME libkurvalina-dev)
    set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
    # What the CMake package and the pkg-config files ask for beside the static libraries.
    set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libpng-dev, zlib1g-dev")
    string(CONCAT CPACK_DEBIAN_DEV_DESCRIPTION
        "Win32-style console drawing in the terminal (static libraries)\n"
        "Kurvalina's two libraries let a program written for the Windows console\n"
        "draw in any terminal: kurvalina-console gives GetConsoleWindow, GetDC,\n"
        "SetPixel, ReleaseDC and their kin with Win32's answers, showing the\n"
        "picture with kitty graphics, sixel or Unicode braille characters;\n"
        "kurvalina-tools gives the console tools gotoxy, PrintSpaces, clear(),\n"
        "Delay, CheckPrint, AhochX and AchseBeschriften.\n"
        "\n"
        "This package holds the headers, the static libraries, a CMake package\n"
        "(find_package(kurvalina)) and pkg-config files.")
endif()
include(CPack)
