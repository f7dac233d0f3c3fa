# SPDX-License-Identifier: GPL-2.0-or-later
# Script mode: cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name -DHEADER=h -P EmbedFile.cmake
# Writes a C++ source that holds the bytes of INPUT, exactly, as a string_view.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " body "${body}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated at build time from ${INPUT}; do not edit.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace tamrik {\n\n"
  "namespace {\n"
  "const unsigned char kBytes[${size} + 1] = {\n    ${body}0};\n"
  "}  // namespace\n\n"
  "const std::string_view ${SYMBOL}(reinterpret_cast<const char*>(kBytes), ${size});\n\n"
  "}  // namespace tamrik\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
