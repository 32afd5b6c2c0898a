# Installing the suite and its Debian package: the four programs in bin/, their manual pages in
# share/man/man1/, and a package that needs nothing but the ncurses runtime.

install(FILES man/zem.1 man/zemjot.1 man/zemadrs.1 man/zemconv.1 DESTINATION share/man/man1)

# The C++ runtime is linked into the programs, so the package depends on the ncurses libraries
# only. The sanitizer builds keep the shared runtime the sanitizers expect.
if(NOT ZEM_SANITIZE)
  foreach(program zem zemjot zemadrs zemconv)
    target_link_options(${program} PRIVATE -static-libstdc++ -static-libgcc)
  endforeach()
endif()

# The install test runs cmake --install and cpack on this build, so every installed program must
# be built before it.
add_dependencies(zem_e2e_tests zemconv)
target_compile_definitions(zem_e2e_tests PRIVATE ZEM_SANITIZED=$<BOOL:${ZEM_SANITIZE}>)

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
printed listing; zemconv, which moves the address book to and from vCard
and CSV files. Each program keeps its data in the current directory.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "ZEM desk suite maintainers <zem-desk@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libncursesw6, libtinfo6")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)

add_subdirectory(tools/screens)
