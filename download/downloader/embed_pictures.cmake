# Turns PNG files into one C++ source of byte arrays, run at build time:
#   cmake -DOUT=file.cpp -DNAMES="a;b" -DDIR=folder -P embed_pictures.cmake
# Each picture NAME.png becomes `extern const unsigned char kPic_NAME[]` with
# its length in `kPic_NAME_size`.
set(text "// Made by the build from the PNG pictures; do not edit.\n#include <cstddef>\n")
foreach(name IN LISTS NAMES)
  file(READ "${DIR}/${name}.png" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND text "extern const unsigned char kPic_${name}[] = {${bytes}};\n")
  string(APPEND text "extern const size_t kPic_${name}_size = ${size};\n")
endforeach()
file(WRITE "${OUT}.tmp" "${text}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
