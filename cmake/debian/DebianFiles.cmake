# Run by CPack in the package's staging folder before the package is made: the
# files a Debian package carries beside what `cmake --install` puts down. The
# manual pages are compressed here, not by the install, so an install into a
# prefix keeps them as they are in the source tree.
set(package "${CPACK_PACKAGE_NAME}")
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT IS_DIRECTORY "${root}/bin")
    message(FATAL_ERROR "No staged program under ${root}")
endif()

function(gzip_file path)
    execute_process(COMMAND gzip -9nf "${path}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "gzip ${path} failed")
    endif()
endfunction()

file(GLOB manual_pages "${root}/share/man/man*/*.[1-9]")
foreach(page IN LISTS manual_pages)
    gzip_file("${page}")
endforeach()

execute_process(COMMAND date -u -R -d "${CPACK_TALVEX_RELEASE_DATE}"
    OUTPUT_VARIABLE DATE OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "TALVEX_RELEASE_DATE \"${CPACK_TALVEX_RELEASE_DATE}\" is no date")
endif()
set(PACKAGE "${package}")
set(VERSION "${CPACK_PACKAGE_VERSION}")
set(CONTACT "${CPACK_PACKAGE_CONTACT}")
set(LICENSE "${CPACK_TALVEX_LICENSE}")
set(HOMEPAGE "${CPACK_DEBIAN_PACKAGE_HOMEPAGE}")
# "© Talvex-Team" becomes "2026 Talvex-Team": a notice with its year.
string(REGEX REPLACE "^(©|\\(c\\)|Copyright) *" "" MAKER "${CPACK_TALVEX_MAKER}")
string(SUBSTRING "${CPACK_TALVEX_RELEASE_DATE}" 0 4 YEAR)

set(doc "${root}/share/doc/${package}")
configure_file("${CPACK_TALVEX_PACKAGING_DIR}/copyright.in" "${doc}/copyright" @ONLY)
configure_file("${CPACK_TALVEX_PACKAGING_DIR}/changelog.in" "${doc}/changelog" @ONLY)
gzip_file("${doc}/changelog")

file(MAKE_DIRECTORY "${root}/share/lintian/overrides")
file(COPY_FILE "${CPACK_TALVEX_PACKAGING_DIR}/${package}.lintian-overrides"
    "${root}/share/lintian/overrides/${package}")
