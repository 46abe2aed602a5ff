# The packages, made by CPack (scripts/package.sh runs it into dist/):
#   Linux:   qrw-compressor_<version>_amd64.deb and QRW-Compressor-<version>-linux-x86_64.tar.gz,
#            and from the aarch64 cross build the same as _arm64.deb and -linux-aarch64.tar.gz
#   Windows: QRW-Compressor-<version>-windows-x64.zip (and the installer, which is not CPack's: see
#            cmake/windows/Installer.cmake)
#
# The install rules come in two layouts: "system", the Debian package's, under /usr, and
# "portable", the archives', with everything side by side in one folder.
# cmake/packaging/PackagingGenerators.cmake picks one for each CPack generator.

set(qrw_formats_packaged TRUE)
foreach(target QRWCompressor_VST3 QRWCompressor_Standalone qrw-render)
    if(NOT TARGET ${target})
        set(qrw_formats_packaged FALSE)
    endif()
endforeach()

if(NOT qrw_formats_packaged OR QRW_SANITIZERS OR (NOT WIN32 AND NOT TARGET QRWCompressor_LV2))
    return()
endif()

get_target_property(QRW_VENDOR QRWCompressor JUCE_COMPANY_NAME)
get_target_property(qrw_product QRWCompressor JUCE_PRODUCT_NAME)

# A Debian package needs a maintainer with an e-mail address; the plug-in itself names none.
set(QRW_PACKAGE_MAINTAINER "${QRW_VENDOR} <packages@quarnwell.com>")

set(qrw_packaging "${CMAKE_CURRENT_LIST_DIR}/packaging")
set(qrw_generated "${CMAKE_BINARY_DIR}/packaging")
set(qrw_readme "${PROJECT_SOURCE_DIR}/README.md")
set(qrw_licence "${PROJECT_SOURCE_DIR}/LICENSE")

# Installs the program of `target` as `name` into `destination`, stripped as install(TARGETS)
# strips when CPack asks for it (install(PROGRAMS) renames but never strips).
function(qrw_install_program_as target destination name component)
    install(PROGRAMS "$<TARGET_FILE:${target}>" DESTINATION "${destination}" RENAME "${name}" COMPONENT ${component})
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
                      execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/${name}\")
                  endif()"
            COMPONENT ${component})
endfunction()

# The icon: the logo on the editor's panel colours, square, as desktops want it (and, made into an
# .ico, the Windows installer).
file(READ "${PROJECT_SOURCE_DIR}/assets/qrw-logo.svg" logo)
string(REGEX MATCH "viewBox=\"([^\"]*)\"" _ "${logo}")
set(QRW_LOGO_VIEWBOX "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*<svg[^>]*>(.*)</svg>.*$" "\\1" QRW_LOGO_CONTENT "${logo}")
configure_file("${qrw_packaging}/icon.svg.in" "${qrw_generated}/qrw-compressor.svg" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/assets/qrw-logo.svg")

if(WIN32)
    install(TARGETS QRWCompressor_VST3 LIBRARY DESTINATION "${qrw_product}.vst3/Contents/x86_64-win" COMPONENT portable)
    install(TARGETS QRWCompressor_Standalone qrw-render RUNTIME DESTINATION . COMPONENT portable)
    install(FILES "${qrw_readme}" "${qrw_licence}" DESTINATION . COMPONENT portable)

    set(CPACK_GENERATOR ZIP)
    set(qrw_archive_platform windows-x64)

    # The installer, which installs the same files where Windows hosts look for them.
    include("${CMAKE_CURRENT_LIST_DIR}/windows/Installer.cmake")
else()
    # The files that JUCE's build writes beside the LV2 module after the link.
    set(lv2_metadata "$<TARGET_FILE_DIR:QRWCompressor_LV2>/")
    set(vst3_architecture "${CMAKE_SYSTEM_PROCESSOR}-linux")

    # The Debian package: the plug-ins where Linux hosts look for them system-wide, the standalone
    # application as qrw-compressor with a desktop entry and an icon, and the documentation.
    set(lv2_folder "lib/lv2/${qrw_product}.lv2")
    install(TARGETS QRWCompressor_VST3 LIBRARY DESTINATION "lib/vst3/${qrw_product}.vst3/Contents/${vst3_architecture}" COMPONENT system)
    install(TARGETS QRWCompressor_LV2 LIBRARY DESTINATION "${lv2_folder}" COMPONENT system)
    install(DIRECTORY "${lv2_metadata}" DESTINATION "${lv2_folder}" COMPONENT system FILES_MATCHING PATTERN "*.ttl")
    install(TARGETS qrw-render RUNTIME DESTINATION bin COMPONENT system)
    qrw_install_program_as(QRWCompressor_Standalone bin qrw-compressor system)

    install(FILES "${qrw_packaging}/qrw-compressor.desktop" DESTINATION share/applications COMPONENT system)
    install(FILES "${qrw_generated}/qrw-compressor.svg" DESTINATION share/icons/hicolor/scalable/apps COMPONENT system)

    # AppStream metainfo, so software centres list the standalone application with its screenshot
    # (the editor's, published beside the plug-in's page; docs/editor.png here).
    set(QRW_RELEASE_DATE "2026-12-15")
    configure_file("${qrw_packaging}/qrw-compressor.metainfo.xml.in"
                   "${qrw_generated}/com.quarnwell.qrwcompressor.metainfo.xml" @ONLY)
    install(FILES "${qrw_generated}/com.quarnwell.qrwcompressor.metainfo.xml" DESTINATION share/metainfo COMPONENT system)

    # Manual pages for both programs, made by help2man from their --help and --version.
    find_program(QRW_HELP2MAN help2man)

    if(QRW_HELP2MAN)
        set(man_folder "${qrw_generated}/man")
        set(man_pages)

        foreach(page IN ITEMS "qrw-render|qrw-render|render WAV files through QRW Compressor, offline"
                              "qrw-compressor|QRWCompressor_Standalone|QRW Compressor as a standalone application")
            string(REPLACE "|" ";" page "${page}")
            list(GET page 0 name)
            list(GET page 1 target)
            list(GET page 2 summary)

            # help2man runs the program through the shell, which would split a path with a space
            # ("QRW Compressor"): it runs it through a link of the installed name instead, or, in
            # a cross build, a script of that name that runs it under the emulator.
            if(CMAKE_CROSSCOMPILING_EMULATOR)
                list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
                file(GENERATE OUTPUT "${man_folder}/bin/${name}"
                     CONTENT "#!/bin/sh\nexec ${emulator} \"$<TARGET_FILE:${target}>\" \"$@\"\n"
                     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                      WORLD_READ WORLD_EXECUTE)
                set(link_command)
            else()
                set(link_command COMMAND "${CMAKE_COMMAND}" -E create_symlink "$<TARGET_FILE:${target}>" "${man_folder}/bin/${name}")
            endif()

            add_custom_command(OUTPUT "${man_folder}/${name}.1.gz"
                COMMAND "${CMAKE_COMMAND}" -E make_directory "${man_folder}/bin"
                ${link_command}
                COMMAND "${QRW_HELP2MAN}" --no-info --no-discard-stderr --name "${summary}"
                        --output "${man_folder}/${name}.1" "${man_folder}/bin/${name}"
                COMMAND gzip -9nf "${man_folder}/${name}.1"
                DEPENDS ${target}
                COMMENT "Manual page for ${name}"
                VERBATIM)
            list(APPEND man_pages "${man_folder}/${name}.1.gz")
        endforeach()

        add_custom_target(qrw-manpages DEPENDS ${man_pages})
        install(FILES ${man_pages} DESTINATION share/man/man1 COMPONENT system)
    else()
        message(STATUS "help2man not found: the Debian package gets no manual pages")
    endif()

    # The licence as Debian ships it, the README, and the changelog that a Debian package carries.
    string(TIMESTAMP QRW_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
    string(TIMESTAMP QRW_PACKAGE_YEAR "%Y" UTC)
    configure_file("${qrw_packaging}/copyright.in" "${qrw_generated}/copyright" @ONLY)
    configure_file("${qrw_packaging}/changelog.in" "${qrw_generated}/changelog" @ONLY)
    execute_process(COMMAND gzip -9nc "${qrw_generated}/changelog"
                    OUTPUT_FILE "${qrw_generated}/changelog.gz" COMMAND_ERROR_IS_FATAL ANY)

    set(doc_folder share/doc/qrw-compressor)
    install(FILES "${qrw_readme}" "${qrw_generated}/copyright" "${qrw_generated}/changelog.gz"
            DESTINATION "${doc_folder}" COMPONENT system)

    # The portable archive: the two bundles to copy into ~/.vst3 and ~/.lv2, and both programs.
    install(TARGETS QRWCompressor_VST3 LIBRARY DESTINATION "${qrw_product}.vst3/Contents/${vst3_architecture}" COMPONENT portable)
    install(TARGETS QRWCompressor_LV2 LIBRARY DESTINATION "${qrw_product}.lv2" COMPONENT portable)
    install(DIRECTORY "${lv2_metadata}" DESTINATION "${qrw_product}.lv2" COMPONENT portable FILES_MATCHING PATTERN "*.ttl")
    install(TARGETS qrw-render RUNTIME DESTINATION . COMPONENT portable)
    qrw_install_program_as(QRWCompressor_Standalone . qrw-compressor portable)
    install(FILES "${qrw_readme}" "${qrw_licence}" DESTINATION . COMPONENT portable)

    set(CPACK_GENERATOR "DEB;TGZ")
    set(qrw_archive_platform "linux-${CMAKE_SYSTEM_PROCESSOR}")
endif()

set(CPACK_PACKAGE_NAME qrw-compressor)
set(CPACK_PACKAGE_VENDOR "${QRW_VENDOR}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "single-band compressor plug-in (VST3, LV2 and standalone)")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "QRW Compressor is a feed-forward dynamics compressor with a soft knee,\n"
    "automatic make-up gain, a side-chain high-pass filter, an oversampled\n"
    "Clean, Warm or Tape colour stage, a latency-aligned dry/wet mix and 21\n"
    "factory presets.\n"
    "\n"
    "This package holds the VST3 and LV2 plug-ins, the standalone application\n"
    "and qrw-render, which renders WAV files through the compressor offline.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${QRW_VENDOR_WEBSITE}")
set(CPACK_RESOURCE_FILE_LICENSE "${qrw_licence}")
set(CPACK_STRIP_FILES ON)
set(CPACK_ARCHIVE_FILE_NAME "QRW-Compressor-${PROJECT_VERSION}-${qrw_archive_platform}")

set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

set(CPACK_DEBIAN_PACKAGE_NAME qrw-compressor)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QRW_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# A cross build's package is for the architecture it is built for, not the build machine's.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_PROJECT_CONFIG_FILE "${qrw_packaging}/PackagingGenerators.cmake")

include(CPack)
