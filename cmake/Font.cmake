# SPDX-License-Identifier: GPL-2.0-or-later
#
# Builds the 8 x 8 code-page-437 text font into the program.
#
# The glyphs are those of the PC's video BIOS, which drew the game's text in the
# graphics mode: the 2048-byte table of 256 glyphs in Debian's package 'vgabios'
# (the LGPL VGA BIOS, LGPL-2.1-or-later). The table is found inside the ROM image
# by its first three glyphs: a blank, the smiling face and the inverse one.
# Nothing of the font is kept in the repository.

set(TAMRIK_FONT_ROM "/usr/share/vgabios/vgabios.bin" CACHE FILEPATH
    "VGA BIOS ROM image that holds the 8x8 code-page-437 glyph table")

function(tamrik_generate_font out_cpp)
  if(NOT EXISTS "${TAMRIK_FONT_ROM}")
    message(FATAL_ERROR
      "Font ROM '${TAMRIK_FONT_ROM}' not found. Install Debian's package 'vgabios' "
      "(apt-get install vgabios) or point TAMRIK_FONT_ROM at a VGA BIOS image.")
  endif()
  file(READ "${TAMRIK_FONT_ROM}" hex HEX)
  set(start "00000000000000007e81a581bd99817e7effdbffc3e7ff7e")
  # The search runs on hex digits: only a match at an even digit is a byte boundary.
  set(from 0)
  set(at -1)
  while(TRUE)
    string(SUBSTRING "${hex}" ${from} -1 rest)
    string(FIND "${rest}" "${start}" found)
    if(found EQUAL -1)
      break()
    endif()
    math(EXPR pos "${from} + ${found}")
    math(EXPR odd "${pos} % 2")
    if(odd EQUAL 0)
      set(at ${pos})
      break()
    endif()
    math(EXPR from "${pos} + 1")
  endwhile()
  string(LENGTH "${hex}" len)
  math(EXPR end "${at} + 4096")
  if(at EQUAL -1 OR end GREATER len)
    message(FATAL_ERROR
      "'${TAMRIK_FONT_ROM}' holds no 8x8 glyph table. Install Debian's package 'vgabios' "
      "(apt-get install vgabios) or point TAMRIK_FONT_ROM at a VGA BIOS image.")
  endif()
  string(SUBSTRING "${hex}" ${at} 4096 glyphs)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${glyphs}")
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " body "${body}")
  file(WRITE "${out_cpp}.tmp"
    "// Generated at build time from the VGA BIOS font; do not edit.\n"
    "// The glyphs: LGPL-2.1-or-later, from Debian's package vgabios.\n"
    "#include \"pc/font.h\"\n\n"
    "namespace tamrik {\n\n"
    "const std::array<std::uint8_t, 2048> kFont8x8 = {\n    ${body}\n};\n\n"
    "}  // namespace tamrik\n")
  file(COPY_FILE "${out_cpp}.tmp" "${out_cpp}" ONLY_IF_DIFFERENT)
endfunction()
