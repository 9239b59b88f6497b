// Two hexadecimal digits for a byte, and back: the escapes of the files the
// console writes ("cvar.ini"'s string records, the command history).
// Internal to the library.
#pragma once

#include <string>

namespace vorlik {

// Appends the byte as two lower-case hexadecimal digits.
inline void appendHexByte(std::string& out, unsigned char byte) {
    static const char kHex[] = "0123456789abcdef";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
}

// The value of one hexadecimal digit of either case; -1 for any other byte.
inline int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace vorlik
