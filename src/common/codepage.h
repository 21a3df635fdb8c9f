#pragma once
// Windows-1250 text handling. Text inside the core is Windows-1250 bytes held in
// std::string; it is converted only at the edges (display, Unicode cells, UTF-8 input).
#include <cstddef>
#include <string>
#include <string_view>

namespace varno {

// Unicode code point of one Windows-1250 byte. The five bytes that the code page
// leaves undefined map to the C1 control with the same number, so every byte
// round-trips.
char32_t Cp1250ToUnicode(unsigned char c);

// Windows-1250 byte of a code point, or -1 when the code page has no such character.
int UnicodeToCp1250(char32_t cp);

// Windows-1250 text to UTF-8.
std::string Cp1250ToUtf8(std::string_view text);
// The same appended to `out`, for writers that convert many values.
void AppendCp1250AsUtf8(std::string& out, std::string_view text);

// The one UTF-8 decoder of the programs. Returns the length (1 to 4) of the
// well-formed UTF-8 sequence that starts at text[pos] and puts its code point in
// `cp`; returns 0 when the bytes there are not one: a stray continuation byte, a
// truncated sequence, an overlong form, an encoded surrogate, a code point above
// U+10FFFF or one of the bytes C0, C1, F5..FF.
size_t DecodeUtf8(std::string_view text, size_t pos, char32_t& cp);

// UTF-8 text to Windows-1250; characters that Windows-1250 lacks become '?'.
// Returns false, and leaves `out` empty, when the text is not well-formed UTF-8
// (DecodeUtf8 fails somewhere). For messages and names from the system.
bool Utf8ToCp1250(std::string_view text, std::string& out);

// The text value of a UTF-8 document to Windows-1250, the same way in the viewer
// and the checker: sequences of one to three bytes are decoded (characters the
// code page lacks become '?'); anything else, a four-byte sequence included,
// makes the whole value fail: false, and `out` left empty.
bool DocumentTextToCp1250(std::string_view text, std::string& out);

// Same, returning the empty text for input that is not well-formed UTF-8.
std::string Utf8ToCp1250(std::string_view text);

// UTF-8 source literal to Windows-1250: W("Hiba") for the program's own texts.
std::string W(std::string_view utf8Literal);

// Letter case in Windows-1250 (Hungarian accented letters included).
unsigned char Cp1250Upper(unsigned char c);
unsigned char Cp1250Lower(unsigned char c);
std::string UpperCase(std::string_view text);   // whole code page
std::string LowerCase(std::string_view text);   // whole code page
std::string AsciiUpper(std::string_view text);  // A-Z only
std::string AsciiLower(std::string_view text);  // a-z only

// Case-insensitive (Windows-1250 letters) test whether `text` starts with `prefix`.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

}  // namespace varno
