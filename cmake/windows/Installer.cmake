# The Windows installer, QRW-Compressor-<version>-windows-x64-setup.exe in the build folder: target
# qrw-installer, which scripts/package.sh builds beside the zip. makensis packs the files of the
# portable layout (the zip's, installed stripped into installer/files) by the script
# cmake/windows/installer.nsi.in, with an icon and a side image made from the logo by rsvg-convert,
# icotool and netpbm. Included by cmake/Packaging.cmake, which has configured the square icon
# (packaging/qrw-compressor.svg) and read the logo.

find_program(QRW_MAKENSIS makensis)
find_program(QRW_RSVG_CONVERT rsvg-convert)
find_program(QRW_ICOTOOL icotool)
find_program(QRW_PNGTOPNM pngtopnm)
find_program(QRW_PPMTOBMP ppmtobmp)

if(NOT QRW_MAKENSIS OR NOT QRW_RSVG_CONVERT OR NOT QRW_ICOTOOL OR NOT QRW_PNGTOPNM OR NOT QRW_PPMTOBMP)
    message(STATUS "makensis, rsvg-convert, icotool or netpbm not found: no Windows installer")
    return()
endif()

set(installer_images "${qrw_generated}/installer")

# The icon of the installer, the uninstaller and their entry in "Apps and features": the square
# icon at the sizes Windows shows, the largest kept as PNG.
set(icon "${installer_images}/qrw-compressor.ico")
set(icon_pngs)
foreach(size IN ITEMS 16 24 32 48 256)
    set(png "${installer_images}/icon-${size}.png")
    add_custom_command(OUTPUT "${png}"
        COMMAND "${QRW_RSVG_CONVERT}" --width ${size} --height ${size} --output "${png}" "${qrw_generated}/qrw-compressor.svg"
        DEPENDS "${qrw_generated}/qrw-compressor.svg"
        VERBATIM)
    list(APPEND icon_pngs "${png}")
endforeach()
list(POP_BACK icon_pngs largest_png)
add_custom_command(OUTPUT "${icon}"
    COMMAND "${QRW_ICOTOOL}" --create --output "${icon}" ${icon_pngs} "--raw=${largest_png}"
    DEPENDS ${icon_pngs} "${largest_png}"
    VERBATIM)

# The picture at the side of the first and the last page: the logo on the panel's colours, as a
# 24-bit BMP, the only kind NSIS takes.
configure_file("${CMAKE_CURRENT_LIST_DIR}/installer-side.svg.in" "${installer_images}/side.svg" @ONLY)
set(side_image "${installer_images}/side.bmp")
add_custom_command(OUTPUT "${side_image}"
    COMMAND "${QRW_RSVG_CONVERT}" --output "${installer_images}/side.png" "${installer_images}/side.svg"
    COMMAND sh -c "\"$1\" -mix -background rgb:1e/22/25 \"$2\" | \"$3\" -quiet -bpp 24 > \"$4\""
            sh "${QRW_PNGTOPNM}" "${installer_images}/side.png" "${QRW_PPMTOBMP}" "${side_image}"
    DEPENDS "${installer_images}/side.svg"
    VERBATIM)

# The script, with the names and the version that the binaries' version resources carry.
qrw_read_version_names()
list(JOIN QRW_RC_VERSION_NUMBERS "." QRW_RC_VERSION_DOTS)

set(QRW_INSTALLER_FILES "${CMAKE_BINARY_DIR}/installer/files")
set(QRW_INSTALLER_OUTPUT "${CMAKE_BINARY_DIR}/QRW-Compressor-${PROJECT_VERSION}-windows-x64-setup.exe")
set(QRW_INSTALLER_ICON "${icon}")
set(QRW_INSTALLER_SIDE_IMAGE "${side_image}")
set(script "${installer_images}/installer.nsi")
configure_file("${CMAKE_CURRENT_LIST_DIR}/installer.nsi.in" "${script}" @ONLY)

# Warnings are errors (-WX); -V2 leaves makensis's output at warnings and errors.
add_custom_command(OUTPUT "${QRW_INSTALLER_OUTPUT}"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${QRW_INSTALLER_FILES}"
    COMMAND "${CMAKE_COMMAND}" --install "${CMAKE_BINARY_DIR}" --component portable --strip --prefix "${QRW_INSTALLER_FILES}"
    COMMAND "${QRW_MAKENSIS}" -V2 -WX "${script}"
    DEPENDS QRWCompressor_VST3 QRWCompressor_Standalone qrw-render "${script}" "${icon}" "${side_image}"
            "${qrw_readme}" "${qrw_licence}"
    COMMENT "Windows installer ${QRW_INSTALLER_OUTPUT}"
    VERBATIM)
add_custom_target(qrw-installer DEPENDS "${QRW_INSTALLER_OUTPUT}")
