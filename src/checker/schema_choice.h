#pragma once
// Which of our XML Schemas a Varno XML file is validated against: the schema of
// its schema version, told by the file itself. The schema files stand beside the
// programs; `varno validate` and the checker's schema window choose alike.
//
// All texts are Windows-1250; paths are the file system's bytes.
#include <optional>
#include <string>
#include <vector>

#include "checker/schema_validation.h"
#include "common/feedback.h"
#include "varnoxml/header_reader.h"
#include "varnoxml/schema_family.h"

namespace varno::checker {

// The schema files, by the names they have beside the programs. All of them
// include Varno_Tipusok.xsd, which stands beside them too.
inline constexpr const char kSchema1000[] = "1000_Sema.xsd";
inline constexpr const char kSchema1010[] = "1010_Sema.xsd";
inline constexpr const char kSchema2000[] = "2000_Sema.xsd";
inline constexpr const char kSchema2000DataFile[] = "2000_Adat_Sema.xsd";
// The schema of a file whose kind or version is not known: the 1.0.1.x one.
inline constexpr const char* kDefaultSchema = kSchema1010;

enum class VarnoFileKind {
  Unknown,   // not readable, not a Varno XML file, or a version the programs do not know
  Document,  // a document with its header: 1.0.x, or a 2.0.0.0 main document
  DataFile,  // a 2.0.0.0 data file: table sections without a header
};

struct SchemaChoice {
  VarnoFileKind kind = VarnoFileKind::Unknown;
  std::optional<SchemaFamily> family;  // of a Document
  std::string schema = kDefaultSchema;  // the schema file's name
  // A 2.0.0.0 main document: whether its list of data files was read whole, and
  // its entries in the listed order (TFajlRecord::Path empty for an entry that
  // names no file of the document's folder).
  bool dataFilesListed = false;
  std::vector<TFajlRecord> dataFiles;
};

// Reads as much of the file as tells its kind and version: its first section
// start (the document's XMLAdatok, or a table section of a data file), then the
// header of a document with the list of data files of a 2.0.0.0 main document.
// Shows nothing: a file that cannot be read, that is no Varno XML file or whose
// version is not known gets kDefaultSchema. Throws Cancelled when the feedback
// asks the work to stop.
SchemaChoice ChooseSchema(const std::string& path, Feedback& feedback);

// One file validated, with the schema it was validated against.
struct FileVerdict {
  std::string path;
  std::string schemaPath;
  SchemaVerdict verdict;
};

// Validates the file against the schema of its version in `schemaFolder` (ends
// with "/"), and a 2.0.0.0 main document then each data file it lists against
// the data-file schema, in the listed order: one verdict per file. An entry that
// names no file of the document's folder, a missing data file and a list that
// could not be read are verdicts of an unusable input. Throws Cancelled.
std::vector<FileVerdict> ValidateByVersion(const std::string& path, const std::string& schemaFolder,
                                           Feedback& feedback);

}  // namespace varno::checker
