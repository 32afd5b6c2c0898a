# The hardening a Debian package is built with, for the optimised builds that are installed and
# packaged: fortified libc calls, stack protection, position-independent executables, and a
# read-only relocation table bound at start-up. The sanitizer builds bring their own checks.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

if(NOT ZEM_SANITIZE AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  # -U first: compilers that fortify by default would otherwise warn of a redefinition.
  add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong
                      -fstack-clash-protection -Wformat -Werror=format-security)
  check_cxx_compiler_flag(-fcf-protection zem_has_cf_protection)
  if(zem_has_cf_protection)
    add_compile_options(-fcf-protection)
  endif()
  add_link_options(-Wl,-z,relro -Wl,-z,now)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
