# What the tests need beside the program's own packages, each with the Debian
# package that brings it; scripts/deps.sh test installs them all. Each one
# missing is named in QUIRNO_TEST_MISSING: the suite is built whole or not at
# all, never with some tests left out.
set(QUIRNO_TEST_MISSING)
find_package(GTest QUIET)
if(NOT GTest_FOUND)
  list(APPEND QUIRNO_TEST_MISSING "GoogleTest (googletest, libgtest-dev)")
endif()
pkg_check_modules(QUIRNO_VTERM_PROBE QUIET vterm)  # reads the program's screens back
if(NOT QUIRNO_VTERM_PROBE_FOUND)
  list(APPEND QUIRNO_TEST_MISSING "libvterm (libvterm-dev)")
endif()

# A program the tests run: VAR, its Debian package, the names it goes by.
macro(quirno_test_program var package)
  find_program(${var} NAMES ${ARGN})
  if(NOT ${var})
    list(APPEND QUIRNO_TEST_MISSING "${ARGV2} (${package})")
  endif()
endmacro()
quirno_test_program(QUIRNO_TMUX tmux tmux)                          # runs the program in a terminal
quirno_test_program(QUIRNO_GROFF groff-base groff)                  # renders the manual page
quirno_test_program(QUIRNO_MAN man-db man)                          # shows it as man does
quirno_test_program(QUIRNO_CHROMIUM chromium chromium chromium-browser)  # opens the web page
find_file(QUIRNO_UNIFONT_HEX unifont.hex PATHS /usr/share/unifont NO_DEFAULT_PATH)  # the glyphs' source
if(NOT QUIRNO_UNIFONT_HEX)
  list(APPEND QUIRNO_TEST_MISSING "unifont.hex (unifont)")
endif()
