# SPDX-License-Identifier: GPL-2.0-or-later
#
# Builds the 8 x 8 code-page-437 text font into the program.
#
# The glyphs come from Debian's console-data package: cp865-8x8.psf.gz holds the
# 256 glyphs of code page 865 in code-page order, which differs from code page
# 437 only at 0x9B, 0x9D and 0xAF; the code-page-437 glyphs for those three
# (cent, yen, right guillemet) are glyphs 0xBD, 0xBE and 0xAF of cp850-8x8.psf.gz.
# Nothing of the font is kept in the repository.

set(TAMRIK_FONT_PSF "/usr/share/consolefonts/cp865-8x8.psf.gz" CACHE FILEPATH
    "PSF1 8x8 font with the 256 glyphs in code-page order (code page 865 or 437)")
set(TAMRIK_FONT_PATCH_PSF "/usr/share/consolefonts/cp850-8x8.psf.gz" CACHE FILEPATH
    "PSF1 8x8 font whose glyphs 0xBD, 0xBE and 0xAF replace 0x9B, 0x9D and 0xAF; empty for none")

function(tamrik_read_psf path outvar)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR
      "Font file '${path}' not found. Install Debian's package 'console-data' "
      "(apt-get install console-data) or point TAMRIK_FONT_PSF at another PSF1 8x8 font.")
  endif()
  if(path MATCHES "\\.gz$")
    find_program(TAMRIK_GZIP gzip REQUIRED)
    get_filename_component(name "${path}" NAME_WE)
    set(raw "${CMAKE_CURRENT_BINARY_DIR}/font/${name}.psf")
    file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/font")
    execute_process(COMMAND "${TAMRIK_GZIP}" -dc "${path}"
                    OUTPUT_FILE "${raw}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "Cannot unpack font file '${path}' (gzip exit ${rc}).")
    endif()
  else()
    set(raw "${path}")
  endif()
  file(READ "${raw}" hex HEX)
  string(LENGTH "${hex}" len)
  string(SUBSTRING "${hex}" 0 6 head)
  # PSF1: magic 36 04, a mode byte, the glyph height; 256 glyphs follow.
  if(len LESS 4104 OR NOT head MATCHES "^3604[0-9a-f][0-9a-f]$")
    message(FATAL_ERROR "Font file '${path}' is not a PSF1 font with 256 glyphs.")
  endif()
  string(SUBSTRING "${hex}" 6 2 height)
  if(NOT height STREQUAL "08")
    message(FATAL_ERROR "Font file '${path}' does not have 8 x 8 glyphs.")
  endif()
  string(SUBSTRING "${hex}" 8 4096 glyphs)
  set(${outvar} "${glyphs}" PARENT_SCOPE)
endfunction()

function(tamrik_generate_font out_cpp)
  tamrik_read_psf("${TAMRIK_FONT_PSF}" base)
  if(TAMRIK_FONT_PATCH_PSF)
    tamrik_read_psf("${TAMRIK_FONT_PATCH_PSF}" patch)
    # glyph offset in hex digits: code * 8 bytes * 2 digits
    foreach(pair "155;189" "157;190" "175;175")
      list(GET pair 0 to)
      list(GET pair 1 from)
      math(EXPR to_off "${to} * 16")
      math(EXPR from_off "${from} * 16")
      math(EXPR after "${to_off} + 16")
      string(SUBSTRING "${patch}" ${from_off} 16 glyph)
      string(SUBSTRING "${base}" 0 ${to_off} before_part)
      string(SUBSTRING "${base}" ${after} -1 after_part)
      set(base "${before_part}${glyph}${after_part}")
    endforeach()
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${base}")
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " body "${body}")
  file(WRITE "${out_cpp}.tmp"
    "// Generated at build time from the console fonts; do not edit.\n"
    "// SPDX-License-Identifier: GPL-2.0-or-later\n"
    "#include \"platform/font.h\"\n\n"
    "namespace tamrik {\n\n"
    "const std::array<std::uint8_t, 2048> kFont8x8 = {\n    ${body}\n};\n\n"
    "}  // namespace tamrik\n")
  file(COPY_FILE "${out_cpp}.tmp" "${out_cpp}" ONLY_IF_DIFFERENT)
endfunction()
