# Run by cpack on the staged files, before the package is made: the files only a Debian package
# carries (its copyright, changelog and lintian overrides), and the programs without the compiler's
# .comment and .note sections, which nothing needs at run time.
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")

foreach(program zem zemjot zemadrs zemconv)
  execute_process(COMMAND "${CPACK_ZEM_OBJCOPY}" --remove-section=.comment --remove-section=.note
                          "${root}/bin/${program}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Copied, not installed: cpack's DESTDIR already leads into the staged tree.
set(doc "${root}/share/doc/zem-desk")
set(overrides "${root}/share/lintian/overrides")
file(MAKE_DIRECTORY "${doc}" "${overrides}")
file(COPY_FILE "${CPACK_ZEM_DEBIAN_DIR}/copyright" "${doc}/copyright")
file(COPY_FILE "${CPACK_ZEM_CHANGELOG}" "${doc}/changelog.Debian.gz")
file(COPY_FILE "${CPACK_ZEM_DEBIAN_DIR}/lintian-overrides" "${overrides}/zem-desk")
file(CHMOD "${doc}/copyright" "${doc}/changelog.Debian.gz" "${overrides}/zem-desk"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
