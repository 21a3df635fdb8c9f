// varno info FILE [--json]: the header check of the viewer's first page, then the
// header and company data.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/header_check.h"
#include "cli/header_json.h"
#include "cli/json_output.h"
#include "common/codepage.h"
#include "common/feedback.h"
#include "common/fileutil.h"
#include "common/terminal_ui.h"
#include "varnoxml/header_reader.h"
#include "varnoxml/ledger_tables.h"

namespace varno::cli {
namespace {

// Checks the header of one document and prints what was read from it, as labelled text or as a
// single JSON object. DefineInfo binds the arguments to RunInfo, which runs GuardedHeaderCheck
// with a collecting user interface and then picks the form of the output. PrintText writes the
// text form and takes labels and order from the field tables, so a field added to CegadatokFields
// with a label shows up without a change here.
constexpr const char* kUsage = "info DOKUMENTUM [--json]";

// A field's line: its label and its value.
template <class Record>
void Line(std::span<const HeaderField<Record>> fields, const Record& record, std::string Record::*member) {
  // The member pointer serves twice: it finds the label in the field table and reads the value
  // from the record, so the two cannot drift apart.
  std::printf("  %s %s\n", LabelOf(fields, member), ForStream(stdout, Cp1250ToUtf8(record.*member), false).c_str());
}

void PrintText(const std::string& fileUtf8, const DocumentHeader& header) {
  using X = TXMLAdatokRecord;
  const auto& x = header.XMLAdatokRec;
  const auto& e = header.EllenorzesRec;
  std::printf("Fájl: %s\n", ForStream(stdout, fileUtf8, false).c_str());
  std::printf("XML adatok\n");
  for (auto m : {&X::Verzio, &X::XMLEncoding, &X::Letrehozva, &X::ProgramNev, &X::ProgramVerzio})
    Line(XMLAdatokFields(), x, m);
  std::printf("Cégadatok\n");
  for (const auto& f : CegadatokFields())
    if (f.LabelUtf8) Line(CegadatokFields(), header.CegAdatokRec, f.Member);
  if (e.Found) {
    std::printf("Ellenőrző számok\n");
    for (const LedgerTableInfo* t : ControlNumbersIn1xOrder())
      std::printf("  %s %s\n", t->ControlCaptionUtf8, Cp1250ToUtf8(e.*t->Control).c_str());
  }
  if (header.FajlokRec.Found) {
    std::printf("Adatfájlok\n");
    for (const auto& f : header.FajlokRec.Items) {
      if (f.Path.empty())  // a name outside the document's folder is not looked up
        std::printf("  %s (hibás adatfájlnév)\n", ForStream(stdout, Cp1250ToUtf8(f.Nev), false).c_str());
      else
        std::printf("  %s%s\n", ForStream(stdout, f.Path, false).c_str(), FileExists(f.Path) ? "" : " (nem található)");
    }
  }
}

int RunInfo(const std::string& file, bool json) {

  CollectingTerminalUserInterface ui(false, true, InterruptFlag());
  Feedback feedback(ui);
  const HeaderCheckResult check = GuardedHeaderCheck(file, feedback);

  // The JSON object is printed for a failed check too, with "ok" false and the collected messages,
  // while the text form prints the header only after a successful one.
  if (json) {
    Json out = Json::object();
    out["ok"] = check.Ok();
    // Has to come after the header check, since that is what fills ui.messages.
    AddMessages(out, ui.messages);
    AddHeaderRecords(out, check.Header);
    std::printf("%s\n", Dump(out).c_str());
  } else if (check.Ok()) {
    PrintText(file, check.Header);
  }
  return check.Ok() ? kExitOk : kExitFailed;
}

std::function<int()> DefineInfo(CLI::App& app) {
  struct Args {
    std::string file;
    bool json = false;
  };
  // The options write into this object during parsing and the returned action reads it later, so
  // both need it to outlive DefineInfo.
  auto a = std::make_shared<Args>();
  app.add_option("DOKUMENTUM", a->file, "A Varno XML dokumentum")->required();
  app.add_flag("--json", a->json, "Az eredményt egy JSON objektumként írja ki");
  return [a] { return RunInfo(a->file, a->json); };
}

}  // namespace

VARNO_COMMAND("info", kUsage, "Ellenőrzi a dokumentum fejlécét, és kiírja a fejléc és a cég adatait", DefineInfo);

}  // namespace varno::cli
