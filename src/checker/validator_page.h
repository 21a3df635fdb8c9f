#pragma once
// The schema validation page: a small HTML page, written next to the program
// (or, where the user may not write there, into a folder of the user's own),
// whose script loads the document with the schema attached and shows the
// parser's verdict. The program validates the same pair of files in-process
// (schema_validation.h); the page stays the record of what was asked.
//
// All texts are Windows-1250; paths are the file system's bytes.
#include <string>
#include <string_view>

namespace varno::checker {

// File name of the page inside the program's own folder.
inline constexpr const char* kValidatorPageName = "_XML_Document_Validator_.html";

// The folder the page is written to (ending with "/"): the program's own folder
// when the user may write there; else, as for a program installed into a system
// folder, the user's own $XDG_RUNTIME_DIR/varno/, else $XDG_CACHE_HOME/varno/ or
// ~/.cache/varno/, created (for the user alone) when missing. The program's
// folder when none of them can be had: writing the page there then fails with
// its file error.
std::string ValidatorPageFolder(const std::string& programFolder);

// "A dokumentum megfelel a sémának." (Windows-1250): the page's success message.
std::string SchemaSuccessMessage();

// The path with every "\" replaced by "/".
std::string ToUrl(std::string_view path);

// The page's 65 lines, every line (the last included) ended by CR LF.
std::string PageText(std::string_view documentUrl, std::string_view schemaUrl, std::string_view successMessage);

// Creates or overwrites the page at pagePath with PageText, the two URLs (paths
// with "/") written as ShownPath shows them. Throws FileError,
// naming the file and the cause, when it cannot be written; a page that could
// not be written completely is removed.
void WritePage(const std::string& pagePath, std::string_view documentUrl, std::string_view schemaUrl,
               std::string_view successMessage);

}  // namespace varno::checker
