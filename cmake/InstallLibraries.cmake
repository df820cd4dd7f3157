# The two libraries as other programs use them: the static archives, their headers under
# include/kurvalina, a CMake package for find_package(kurvalina 1 CONFIG) and a pkg-config file
# for each. All in the `dev` component, which CPack makes libkurvalina-dev of.
include(CMakePackageConfigHelpers)

set(kurvalina_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/kurvalina)
install(TARGETS kurvalina_tools kurvalina_console EXPORT kurvalinaTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
if(NOT WIN32)
    # Stripped as Debian's tools strip static libraries: the debugging sections and the compilers'
    # notes go, the symbols the linker needs stay.
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            foreach(library $<TARGET_FILE_NAME:kurvalina_tools> $<TARGET_FILE_NAME:kurvalina_console>)
                execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug --remove-section=.comment
                    --remove-section=.note --enable-deterministic-archives
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/\${library}\"
                    COMMAND_ERROR_IS_FATAL ANY)
            endforeach()
        endif()"
        COMPONENT dev)
endif()
install(DIRECTORY include/kurvalina DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
install(EXPORT kurvalinaTargets NAMESPACE kurvalina:: DESTINATION ${kurvalina_cmake_dir}
        COMPONENT dev)
configure_package_config_file(cmake/kurvalinaConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/kurvalinaConfig.cmake
                              INSTALL_DESTINATION ${kurvalina_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kurvalinaConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kurvalinaConfig.cmake
              ${PROJECT_BINARY_DIR}/kurvalinaConfigVersion.cmake
        DESTINATION ${kurvalina_cmake_dir} COMPONENT dev)

# The prefix found from the file's own place, so that the files work wherever the tree is
# unpacked: a zip, a scratch prefix, /usr.
file(RELATIVE_PATH pc_prefix "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" pc_prefix "${pc_prefix}")
set(pc_prefix "\${pcfiledir}/${pc_prefix}")
# As the console is linked in CMake: GDI for all to see; on Windows the tools inside, on POSIX
# libpng and zlib.
if(WIN32)
    set(pc_console_system_libs " -lgdi32")
    set(pc_console_requires_private kurvalina-tools)
else()
    set(pc_console_system_libs "")
    set(pc_console_requires_private "libpng zlib")
endif()
foreach(library IN ITEMS tools console)
    configure_file(cmake/kurvalina-${library}.pc.in packaging/kurvalina-${library}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/packaging/kurvalina-${library}.pc
            DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
endforeach()

if(NOT WIN32)
    install(FILES packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libkurvalina-dev COMPONENT dev)
endif()
