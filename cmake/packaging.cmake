# Installing the suite and its Debian package: the four programs in bin/ and their manual pages in
# share/man/man1/; the package adds its copyright, changelog, lintian overrides and an empty
# post-removal script, and needs nothing but the C library and the ncurses runtime.

set(ZEM_DEBIAN_RELEASE 1)
file(STRINGS cmake/debian/changelog zem_changelog_head LIMIT_COUNT 1)
if(NOT zem_changelog_head MATCHES "^zem-desk \\(${PROJECT_VERSION}-${ZEM_DEBIAN_RELEASE}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog must begin with the entry of "
                      "${PROJECT_VERSION}-${ZEM_DEBIAN_RELEASE}, not: ${zem_changelog_head}")
endif()

# Manual pages and the changelog are installed compressed the way Debian asks: gzip -9n, which
# keeps no name or time stamp, so the same text always gives the same bytes. zem_compress(source
# name) makes name.gz in the build folder from the source file.
set(zem_compressed_files)
function(zem_compress source name)
  set(plain ${CMAKE_BINARY_DIR}/${name})
  add_custom_command(OUTPUT ${plain}.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${source} ${plain}
                     COMMAND gzip -9nf ${plain}
                     DEPENDS ${CMAKE_SOURCE_DIR}/${source} VERBATIM)
  set(zem_compressed_files ${zem_compressed_files} ${plain}.gz PARENT_SCOPE)
endfunction()

foreach(page zem zemjot zemadrs zemconv)
  zem_compress(man/${page}.1 man/${page}.1)
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.1.gz DESTINATION share/man/man1)
endforeach()
zem_compress(cmake/debian/changelog doc/changelog.Debian)
add_custom_target(zem_compressed ALL DEPENDS ${zem_compressed_files})

# The C++ runtime is linked into the programs, so the package depends on the C library and the
# ncurses libraries only. The sanitizer builds keep the shared runtime the sanitizers expect.
if(NOT ZEM_SANITIZE)
  foreach(program zem zemjot zemadrs zemconv)
    target_link_options(${program} PRIVATE -static-libstdc++ -static-libgcc)
  endforeach()
endif()

# Installing and packaging take the programs as built: `make install` and `make package` build
# first, and a package made during the tests must not rebuild the tree.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zem-desk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "desk calendar, scratch pad and address book for the text console")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Full-screen 80x25 colour programs for one person at a desk, driven from the
keyboard: zem, the month calendar that starts the other two; zemjot, a
scratch pad of tasks by the initials of the person responsible, with due
dates, a late list, a done-file and printed reports; zemadrs, an address
book in alphabetical order with record cards, a two-page book view and a
printed listing; zemconv, which moves the address book, the tasks and the
calendar to and from vCard, CSV and iCalendar files. Each program keeps its
data in the current directory.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "ZEM desk suite maintainers <zem-desk@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZEM_DEBIAN_RELEASE})
# The dependencies come from the shared libraries the programs really link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The post-removal script only keeps a removed package listed until it is purged.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/cmake/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/debian/add-package-files.cmake)
set(CPACK_ZEM_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_ZEM_DEBIAN_DIR ${CMAKE_SOURCE_DIR}/cmake/debian)
set(CPACK_ZEM_CHANGELOG ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz)
include(CPack)
