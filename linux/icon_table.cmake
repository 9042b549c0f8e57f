# The program's icon file (resources/icon_main.ico, the Windows program's icon
# resource) as a C++ table of bytes, for the Linux program's window icon.
#   cmake -DIN=<ico> -DOUT=<cpp> -P icon_table.cmake
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REPEAT "[0-9a-f]" 32 line)
string(REGEX REPLACE "(${line})" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUT} "// Made by linux/icon_table.cmake from ${IN}; not to be edited.\n#include <stddef.h>\n\n"
  "extern const unsigned char iconFile[${size}] = {\n${bytes}\n};\nextern const size_t iconFileSize = ${size};\n")
