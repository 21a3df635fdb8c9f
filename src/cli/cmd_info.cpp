// varno info FILE [--json]: the header check of the viewer's first page, then the
// header and company data.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/header_check.h"
#include "cli/header_json.h"
#include "cli/json_output.h"
#include "common/codepage.h"
#include "common/fileutil.h"
#include "common/feedback.h"
#include "common/terminal_ui.h"
#include "varnoxml/header_reader.h"

namespace varno::cli {
namespace {

constexpr const char* kUsage = "info FILE [--json]";

void Line(const char* label, const std::string& cp1250Value) {
  std::printf("  %s %s\n", label, Cp1250ToUtf8(cp1250Value).c_str());
}

void PrintText(const std::string& fileUtf8, const DocumentHeader& header) {
  const auto& x = header.XMLAdatokRec;
  const auto& c = header.CegAdatokRec;
  const auto& e = header.EllenorzesRec;
  std::printf("Fájl: %s\n", fileUtf8.c_str());
  std::printf("XML adatok\n");
  Line("Séma verzió:", x.Verzio);
  Line("Kódolás:", x.XMLEncoding);
  Line("Létrehozás időpontja:", x.Letrehozva);
  Line("Létrehozó program neve:", x.ProgramNev);
  Line("Verzió száma:", x.ProgramVerzio);
  std::printf("Cégadatok\n");
  Line("Cégnév:", c.Nev);
  Line("Adószám:", c.Adoszam);
  Line("Könyvelési év kezdete:", c.KezdoDatum);
  Line("Könyvelési év vége:", c.VegsoDatum);
  Line("Könyvelési pénznem:", c.Penznem);
  Line("Könyvelési pénz egység:", c.PenzEgyseg);
  Line("Cím:", c.Cim);
  Line("Kapcsolat tartó:", c.KapcsolatTarto);
  Line("Telefonszám:", c.Telefonszam);
  if (e.Found) {
    std::printf("Ellenőrző számok\n");
    Line("Naplók:", e.Naplok);
    Line("Időszakok:", e.Idoszakok);
    Line("Számlaszámok:", e.Szamlaszamok);
    Line("Partnerek:", e.Partnerek);
    Line("Rögzítők:", e.Rogzitok);
    Line("ÁFA kulcsok:", e.AfaKulcsok);
    Line("Főkönyvi bizonylatok:", e.FkBizonylatok);
    Line("Főkönyvi tételek:", e.FkTetelek);
  }
  if (header.FajlokRec.Found) {
    std::printf("Adatfájlok\n");
    for (const auto& f : header.FajlokRec.Items) {
      if (f.Path.empty())  // a name outside the document's folder is not looked up
        std::printf("  %s (hibás adatfájlnév)\n", Cp1250ToUtf8(f.Nev).c_str());
      else
        std::printf("  %s%s\n", f.Path.c_str(), FileExists(f.Path) ? "" : " (nem található)");
    }
  }
}

int RunInfo(const std::string& file, bool json) {

  CollectingTerminalUserInterface ui(false, true, InterruptFlag());
  Feedback feedback(ui);
  const HeaderCheckResult check = GuardedHeaderCheck(file, feedback);

  if (json) {
    Json out = Json::object();
    out["ok"] = check.ok();
    AddMessages(out, ui.messages);
    AddHeaderRecords(out, check.Header);
    std::printf("%s\n", Dump(out).c_str());
  } else if (check.ok()) {
    PrintText(file, check.Header);
  }
  return check.ok() ? kExitOk : kExitFailed;
}

std::function<int()> DefineInfo(CLI::App& app) {
  struct Args {
    std::string file;
    bool json = false;
  };
  auto a = std::make_shared<Args>();
  app.add_option("FILE", a->file, "The Varno XML document")->required();
  app.add_flag("--json", a->json, "Prints the result as one JSON object");
  return [a] { return RunInfo(a->file, a->json); };
}

}  // namespace

VARNO_COMMAND("info", kUsage, "Checks a document's header and shows its header and company data", DefineInfo);

}  // namespace varno::cli
