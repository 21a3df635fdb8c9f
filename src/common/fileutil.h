#pragma once
// File names inside the program are Windows-1250 texts like every other text
// (they are shown in messages and built from document values). They are turned
// into the file system's own form (UTF-8) only where a file is opened.
#include <string>
#include <string_view>

namespace varno {

// Windows-1250 path -> the file system's form (UTF-8), for open(), stat() etc.
std::string NativePath(std::string_view path);

// A path from the file system, the command line or a file dialog (UTF-8) ->
// Windows-1250. Characters the code page lacks become '?'; bytes that are not
// UTF-8 are kept as they are.
std::string PathFromNative(std::string_view nativePath);

// True when a regular file exists at the (Windows-1250) path. Directories,
// devices and pipes do not count.
bool FileExists(std::string_view path);

// The folder part of a path including its trailing "/" ("" when there is none).
std::string ExtractFilePath(std::string_view path);

// The name part of a path (after the last "/").
std::string ExtractFileName(std::string_view path);

}  // namespace varno
