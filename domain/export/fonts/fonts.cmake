# The target fonts: makes the kept font sources in this folder again from
# Debian's unifont (unifont.hex, the bitmaps) and fonts-unifont (unifont.otf,
# cut to a WOFF2 subset by fontTools: python3-fonttools, python3-brotli).
# Debian's python3 is the one that sees Debian's Python packages.
set(quirno_fonts_dir ${CMAKE_SOURCE_DIR}/domain/export/fonts)
find_file(QUIRNO_UNIFONT_HEX unifont.hex PATHS /usr/share/unifont NO_DEFAULT_PATH)
find_file(QUIRNO_UNIFONT_OTF unifont.otf PATHS /usr/share/fonts/opentype/unifont NO_DEFAULT_PATH)
find_program(QUIRNO_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(QUIRNO_PYTHON3)
  execute_process(COMMAND ${QUIRNO_PYTHON3} -c "import fontTools.subset, brotli"
                  RESULT_VARIABLE quirno_fonttools_missing OUTPUT_QUIET ERROR_QUIET)
endif()
if(NOT QUIRNO_UNIFONT_HEX OR NOT QUIRNO_UNIFONT_OTF OR NOT QUIRNO_PYTHON3 OR quirno_fonttools_missing)
  message(FATAL_ERROR "QUIRNO_FONTS needs unifont.hex, unifont.otf and /usr/bin/python3 with fontTools and brotli: "
                      "run scripts/deps.sh fonts")
endif()
add_executable(quirno_make_vga_font ${CMAKE_SOURCE_DIR}/domain/export/tools/make_vga_font.cpp)
target_link_libraries(quirno_make_vga_font PRIVATE quirno_platform)
add_executable(quirno_make_web_font ${CMAKE_SOURCE_DIR}/domain/export/tools/make_web_font.cpp)
target_link_libraries(quirno_make_web_font PRIVATE quirno_platform)
set(quirno_work ${CMAKE_BINARY_DIR}/fonts)
add_custom_target(fonts
  COMMAND ${CMAKE_COMMAND} -E make_directory ${quirno_work}
  COMMAND quirno_make_vga_font ${QUIRNO_UNIFONT_HEX} ${quirno_fonts_dir}/vga_font_glyphs.cpp
  COMMAND quirno_make_web_font unicodes ${quirno_work}/cp437_unicodes.txt
  COMMAND ${QUIRNO_PYTHON3} ${CMAKE_SOURCE_DIR}/domain/export/tools/cut_web_font.py ${QUIRNO_UNIFONT_OTF}
          ${quirno_work}/cp437_unicodes.txt ${quirno_work}/cp437.woff2
  COMMAND quirno_make_web_font embed ${quirno_work}/cp437.woff2 ${quirno_fonts_dir}/web_font.cpp
  COMMENT "Code page 437 glyphs and web font from GNU Unifont into ${quirno_fonts_dir}" VERBATIM)
