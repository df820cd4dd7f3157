# What `cmake --install` puts beside the program.

if(WIN32)
    install(TARGETS kurvalina RUNTIME DESTINATION bin)
else()
    include(GNUInstallDirs)
    install(TARGETS kurvalina RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

    # Compressed as Debian policy asks: the best ratio, and no name or time stamp, so the same
    # sources give the same file.
    find_program(GZIP_EXECUTABLE gzip REQUIRED)
    add_custom_command(
        OUTPUT packaging/kurvalina.1.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory packaging
        COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/kurvalina.1 packaging/
        COMMAND ${GZIP_EXECUTABLE} -9nf packaging/kurvalina.1
        DEPENDS docs/kurvalina.1
        VERBATIM)
    add_custom_target(kurvalina_docs ALL DEPENDS packaging/kurvalina.1.gz)

    install(FILES ${PROJECT_BINARY_DIR}/packaging/kurvalina.1.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
