#include "checker/schema_choice.h"

#include <libxml/xmlerror.h>

#include <string_view>

#include "common/codepage.h"
#include "common/errors.h"
#include "common/fileutil.h"
#include "varnoxml/ledger_tables.h"
#include "varnoxml/line_reader.h"
#include "varnoxml/line_scan.h"

namespace varno::checker {

namespace {

// Lines between two looks at the cancel request while looking for the first section.
constexpr unsigned kLinesPerCancelCheck = 4096;

// The header reader's messages go nowhere; a cancel asked of the caller's
// feedback stops it.
class QuietUserInterface : public UserInterface {
 public:
  explicit QuietUserInterface(const Feedback& outer) : outer_(outer) {}
  bool Message(MessageKind, const std::string&, const std::string&) override { return false; }
  bool CancelRequested() override { return outer_.CancelRequested(); }

 private:
  const Feedback& outer_;
};

// The kind of file told by its first section start: the header's XMLAdatok,
// or a table section of a 2.0.0.0 data file. Unknown when there is none (or
// the file cannot be read).
VarnoFileKind KindByFirstSection(const std::string& path, const Feedback& feedback) {
  const TagPattern header("XMLAdatok");
  std::vector<TagPattern> sections;
  for (const LedgerTableInfo& t : LedgerTableInfos())
    if (t.Families & FamilyBit(SchemaFamily::V2000)) sections.emplace_back(t.Section2000);
  try {
    LineReader file;
    file.Open(path);
    std::string_view line;
    for (unsigned n = 1; file.ReadLine(line); ++n) {
      if (n % kLinesPerCancelCheck == 0) feedback.CheckCancel();
      if (IsSectionStart(line, header)) return VarnoFileKind::Document;
      for (const TagPattern& s : sections)
        if (IsSectionStart(line, s)) return VarnoFileKind::DataFile;
    }
  } catch (const Error&) {
    // Not readable (or a line longer than any document has): no kind.
  }
  return VarnoFileKind::Unknown;
}

const char* SchemaOfFamily(SchemaFamily family) {
  switch (family) {
    case SchemaFamily::V1000:
      return kSchema1000;
    case SchemaFamily::V1010:
      return kSchema1010;
    case SchemaFamily::V2000:
      return kSchema2000;
  }
  return kDefaultSchema;
}

// The verdict for a file that was not validated, with the reason.
SchemaVerdict NotValidated(const std::string& path, std::string reason) {
  SchemaVerdict v;
  v.input = ValidationInput::DocumentUnusable;
  v.errorCode = XML_IO_LOAD_ERROR;
  v.reason = std::move(reason);
  v.url = ShownPath(path);
  return v;
}

}  // namespace

SchemaChoice ChooseSchema(const std::string& path, Feedback& feedback) {
  SchemaChoice choice;
  if (KindOfPath(path) != PathKind::RegularFile) return choice;
  const VarnoFileKind kind = KindByFirstSection(path, feedback);
  if (kind == VarnoFileKind::DataFile) {
    choice.kind = kind;
    choice.family = SchemaFamily::V2000;
    choice.schema = kSchema2000DataFile;
    return choice;
  }
  if (kind != VarnoFileKind::Document) return choice;

  QuietUserInterface quiet(feedback);
  Feedback quietFeedback(quiet);
  HeaderReadResult header;
  try {
    ReadXMLHeader(path, quietFeedback, header);
  } catch (const Error&) {
    // A version that is no dotted list of numbers, a file that went away: the
    // version is not known.
    return choice;
  }
  const std::optional<SchemaFamily> family = header.Header.Family;
  if (!family) return choice;
  choice.kind = VarnoFileKind::Document;
  choice.family = family;
  choice.schema = SchemaOfFamily(*family);
  if (*family == SchemaFamily::V2000) {
    choice.dataFilesListed = header.Ok && header.Header.FajlokRec.Found;
    if (choice.dataFilesListed) choice.dataFiles = std::move(header.Header.FajlokRec.Items);
  }
  return choice;
}

std::vector<FileVerdict> ValidateByVersion(const std::string& path, const std::string& schemaFolder,
                                           Feedback& feedback) {
  const SchemaChoice choice = ChooseSchema(path, feedback);
  std::vector<FileVerdict> verdicts;
  const std::string schema = schemaFolder + choice.schema;
  verdicts.push_back({path, schema, ValidateWithSchema(path, schema, feedback)});
  if (choice.kind != VarnoFileKind::Document || choice.family != SchemaFamily::V2000) return verdicts;

  const std::string dataSchema = schemaFolder + kSchema2000DataFile;
  if (!choice.dataFilesListed) {
    verdicts.push_back({path, dataSchema,
                        NotValidated(path, W("A dokumentum adatfájljainak listája (Fajlok) nem olvasható be, "
                                             "az adatfájlok nem ellenőrizhetők."))});
    return verdicts;
  }
  for (const TFajlRecord& f : choice.dataFiles) {
    feedback.CheckCancel();
    if (f.Path.empty()) {
      const std::string named = FileNameFromText(f.Nev);
      verdicts.push_back({named, dataSchema,
                          NotValidated(named, W("Az adatfájl neve nem a dokumentum mappájában álló fájlt nevez meg "
                                                "(mappa, \"..\" vagy teljes elérési út): ") +
                                                  f.Nev)});
      continue;
    }
    verdicts.push_back({f.Path, dataSchema, ValidateWithSchema(f.Path, dataSchema, feedback)});
  }
  return verdicts;
}

}  // namespace varno::checker
