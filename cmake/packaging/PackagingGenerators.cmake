# Read by CPack once for each generator: the Debian package takes the system layout of the install
# rules, the archives the portable one (see cmake/Packaging.cmake).
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_COMPONENTS_ALL system)
else()
    # Unpacked, an archive makes one folder of its own name.
    set(CPACK_COMPONENTS_ALL portable)
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_ARCHIVE_FILE_NAME}")
    set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
