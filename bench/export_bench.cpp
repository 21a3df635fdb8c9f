// Join and export benchmark: fills the ledger tables of a "1.0.1.1" document with
// N synthetic items (realistic sizes: documents of 1 to 7 items, a few hundred
// accounts, partners, Hungarian texts), then times JoinLedgerItems and the export
// (ExportLedgerItems without opening) and reports memory at each phase.
//
//   varno-export-bench --items N --out FILE.xlsx|FILE.xls
//
// Output, one "key=value" a line: fill_s, join_s, export_s, export_cpu_s, rss_loaded_kb (after the
// ledger tables are filled), rss_joined_kb (after the join), export_peak_kb (the
// peak during the export alone), cells (written to the item sheets), columns (the
// item sheets' cell mix, for the bare writer: T:L:P per column, T n number / s text
// / d date / t date-time, L average text length, P percent of rows with a value).
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "measure.h"

#include "common/codepage.h"
#include "common/feedback.h"
#include "common/fileutil.h"
#include "common/memtable.h"
#include "export/export_formats.h"
#include "export/mem_to_xls.h"
#include "varnoxml/document.h"
#include "varnoxml/ledger_tables.h"

using namespace varno;
using namespace varno::bench;

namespace {

// A 64-bit linear congruential generator with its whole state in one number, so a fixed seed
// repeats the same sequence on each run.
struct Rng {
  uint64_t s;
  uint32_t Next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    // The low bits of such a generator repeat after short periods, so the top 31 are used.
    return static_cast<uint32_t>(s >> 33);
  }
  // Gives 0 to n - 1; n must be above zero, because it is the divisor.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

// Fill draws from this table with Below(16), so the bound there must follow the number of texts
// here.
const char* const kTexts[] = {
    "Áruértékesítés belföldi vevőnek", "Anyagbeszerzés", "Bankköltség", "Bérek könyvelése", "Értékcsökkenés",
    "Szolgáltatás számla", "Pénztári befizetés", "Devizás számla kiegyenlítése", "Előleg", "Helyesbítő számla",
    "Irodaszer vásárlás", "Közüzemi díj", "Bérleti díj", "Üzemanyag", "Telefonszámla", "Tanácsadási díj",
};
// Fill picks by k % 14 here and by k % 13 in kForeignNames, so the two names of an account need
// not mean the same: account 14 gets entry 0 here and entry 1 there.
const char* const kAccountNames[] = {
    "Épületek", "Termelő gépek, berendezések", "Belföldi vevők", "Külföldi vevők", "Belföldi szállítók",
    "Elszámolási betétszámla", "Pénztár", "Anyagköltség", "Igénybe vett szolgáltatások", "Bérköltség",
    "Árbevétel belföldre", "Előzetesen felszámított ÁFA", "Fizetendő ÁFA", "Kereskedelmi áruk",
};
const char* const kForeignNames[] = {"Buildings", "Machinery", "Trade receivables", "Trade payables", "Bank",
                                     "Cash", "Materials", "Services", "Wages", "Revenue", "Input VAT",
                                     "Output VAT", "Merchandise"};
const char* const kPartnerKinds[] = {"Kft.", "Bt.", "Zrt.", "Nyrt.", "Egyéni vállalkozó"};
const char* const kPartnerNames[] = {"Kovács", "Szabó", "Tóth", "Nagy", "Horváth", "Kiss", "Molnár", "Németh",
                                     "Farkas", "Balogh", "Papp", "Takács", "Juhász", "Lakatos", "Mészáros"};

// Fills the small code tables first, since the items refer to their keys 1 to N, then documents
// and items together. The seed is fixed, so runs with the same item count get the same data and
// can be compared. One more or one fewer draw from rng changes all the values drawn after it.
void Fill(LedgerDataModule& d, int items) {
  Rng rng{42};
  auto set = [](MemTable* t, const char* field) { return t->FieldByName(field); };
  MemTable* naplo = d.tblFkNaplo;
  const char* const journals[] = {"Vegyes", "Bank", "Pénztár", "Vevő számlák", "Szállító számlák",
                                  "Bér", "Értékcsökkenés", "Deviza", "Nyitás", "Zárás"};
  for (int k = 1; k <= 10; ++k) {
    naplo->Append();
    naplo->FieldSetInteger(set(naplo, "KOD"), k);
    naplo->FieldSetString(set(naplo, "NEV"), W(journals[k - 1]));
    naplo->Post();
  }
  const char* const months[] = {"január", "február", "március", "április", "május", "június",
                                "július", "augusztus", "szeptember", "október", "november", "december"};
  // These fields are set by position, not by name, so the code relies on the column order of the
  // table; the same holds for tblRogzito below.
  for (int k = 1; k <= 12; ++k) {
    d.tblIdoszak->Append();
    d.tblIdoszak->FieldSetInteger(0, k);
    d.tblIdoszak->FieldSetString(1, W(std::string("2023. ") + months[k - 1]));
    d.tblIdoszak->Post();
  }
  // A third of the item count, held between 30 and 480: 300 items give 100 accounts, 60 give 30,
  // and 1440 or more give 480.
  const int accounts = std::min(480, std::max(30, items / 3));
  MemTable* sz = d.tblSzamlaszam;
  for (int k = 1; k <= accounts; ++k) {
    sz->Append();
    sz->FieldSetInteger(set(sz, "KOD"), k);
    sz->FieldSetString(set(sz, "TKOD"), std::to_string(100 + k * 7));
    sz->FieldSetString(set(sz, "NEV"), W(kAccountNames[k % 14]) + " " + std::to_string(k));
    sz->FieldSetString(set(sz, "ITKOD"), "G" + std::to_string(100000 + k));
    sz->FieldSetString(set(sz, "INEV"), kForeignNames[k % 13]);
    sz->Post();
  }
  // One partner for 50 items, held between 4 and 20000: 10000 items give 200, and the upper limit
  // is reached at a million.
  const int partners = std::min(20000, std::max(4, items / 50));
  MemTable* pa = d.tblPartner;
  for (int k = 1; k <= partners; ++k) {
    pa->Append();
    pa->FieldSetInteger(set(pa, "KOD"), k);
    pa->FieldSetString(set(pa, "TKOD"), "P" + std::to_string(k));
    // The names repeat after 225 partners, as the third index follows from the first: partners 1
    // and 226 are both "Szabó és Kovács Bt.". The code P1, P226 keeps them apart.
    pa->FieldSetString(set(pa, "NEV"), W(std::string(kPartnerNames[k % 15]) + " és " + kPartnerNames[(k / 15) % 15] +
                                         " " + kPartnerKinds[k % 5]));
    pa->Post();
  }
  for (int k = 1; k <= 8; ++k) {
    d.tblRogzito->Append();
    d.tblRogzito->FieldSetInteger(0, k);
    d.tblRogzito->FieldSetString(1, "R" + std::to_string(k));
    d.tblRogzito->FieldSetString(2, W(std::string(kPartnerNames[k]) + " Éva"));
    d.tblRogzito->Post();
  }

  MemTable* biz = d.tblFkBiz;
  MemTable* tet = d.tblFkTet;
  // Documents have 1 to 7 items, 4 on average, hence about a quarter as many documents as items.
  biz->Reserve(items / 4 + 1);
  tet->Reserve(items);
  // The field numbers are looked up once here, so that the loop does no search by name for each
  // item.
  const int fBizBizid = set(biz, "BIZID"), fBizNaplo = set(biz, "NAPLO"), fBizSzam = set(biz, "BIZSZAM"),
            fBizDatum = set(biz, "DATUM"), fBizIdoszak = set(biz, "IDOSZAK");
  const int fBizid = set(tet, "BIZID"), fTetid = set(tet, "TETID"), fSzoveg = set(tet, "SZOVEG"),
            fTart = set(tet, "TARTOZIK"), fKov = set(tet, "KOVETEL"), fOsszeg = set(tet, "OSSZEG"),
            fDev = set(tet, "DEVOSSZEG"), fDevnem = set(tet, "DEVNEM"), fAfaalap = set(tet, "AFAALAP"),
            fAfakulcs = set(tet, "AFAKULCS"), fPartner = set(tet, "PARTNER"), fPuazo = set(tet, "PUAZO"),
            fTelj = set(tet, "TELJDATUM"), fFiz = set(tet, "FIZHATARIDO"), fSzt = set(tet, "SZT"),
            fSzttetid = set(tet, "SZTTETID"), fRogzito = set(tet, "ROGZITO"), fRogzitve = set(tet, "ROGZITVE");
  const double yearStart = 44927;  // 2023-01-01
  int tetid = 0, bizid = 0;
  while (tetid < items) {
    ++bizid;
    const int day = rng.Below(365);
    // Periods are slices of 31 days, not calendar months: day 59 (March 1) gives 59 / 31 + 1 = 2,
    // and the last day, 364, gives 12.
    const int month = std::min(12, day / 31 + 1);
    biz->Append();
    biz->FieldSetInteger(fBizBizid, bizid);
    biz->FieldSetInteger(fBizNaplo, 1 + rng.Below(10));
    biz->FieldSetString(fBizSzam, "SZ-2023/" + std::to_string(100000 + bizid));
    biz->FieldSetDateTime(fBizDatum, yearStart + day);
    biz->FieldSetInteger(fBizIdoszak, month);
    biz->Post();
    const int lines = 1 + rng.Below(7);
    const bool foreign = rng.Below(10) == 0;
    const int partner = 1 + rng.Below(partners);
    // The second condition cuts the last document short, so that exactly the requested number of
    // items is made.
    for (int l = 0; l < lines && tetid < items; ++l) {
      ++tetid;
      tet->Append();
      tet->FieldSetInteger(fBizid, bizid);
      tet->FieldSetInteger(fTetid, tetid);
      tet->FieldSetString(fSzoveg, W(kTexts[rng.Below(16)]));
      // Debit and credit accounts are drawn independently, so an item may have the same account on
      // both sides.
      tet->FieldSetInteger(fTart, 1 + rng.Below(accounts));
      tet->FieldSetInteger(fKov, 1 + rng.Below(accounts));
      tet->FieldSetFloat(fOsszeg, rng.Below(10000000) / 100.0);
      if (foreign) {
        tet->FieldSetFloat(fDev, rng.Below(1000000) / 100.0);
        tet->FieldSetString(fDevnem, "EUR");
      } else {
        tet->FieldSetString(fDevnem, "HUF");
      }
      // The first item of a document has no tax base or rate. Fields left unset here and below
      // give the columns their different fill percentages.
      if (l > 0) {
        tet->FieldSetFloat(fAfaalap, rng.Below(1000000) / 100.0);
        tet->FieldSetString(fAfakulcs, rng.Below(4) == 0 ? "5%" : "27%");
      }
      tet->FieldSetInteger(fPartner, partner);
      if (rng.Below(2) == 0) tet->FieldSetString(fPuazo, "INV-2023-" + std::to_string(bizid));
      tet->FieldSetDateTime(fTelj, yearStart + day);
      if (rng.Below(3) == 0) tet->FieldSetDateTime(fFiz, yearStart + day + 30);
      tet->FieldSetString(fSzt, "N");
      // About one item in 50 points to the item five before it; the lower bound keeps the
      // reference at 1 for the first items, as for item 3, where 3 - 5 is negative.
      if (rng.Below(50) == 0) tet->FieldSetInteger(fSzttetid, std::max(1, tetid - 5));
      tet->FieldSetInteger(fRogzito, 1 + rng.Below(8));
      // The time of day is a fraction of a day: 28800 to 64799 seconds, that is 8:00:00 to
      // 17:59:59.
      tet->FieldSetDateTime(fRogzitve, yearStart + day + (8 * 3600 + rng.Below(36000)) / 86400.0);
      tet->Post();
    }
  }
}

// The schema family must be the one main passes to NewLedgerDataModule, so that header and tables
// describe the same kind of document.
void Header(DocumentHeader& h) {
  h.Family = SchemaFamily::V1010;
  h.XMLAdatokRec.Verzio = "1.0.1.1";
  h.XMLAdatokRec.Letrehozva = "2024.01.15 10:00:00";
  h.XMLAdatokRec.ProgramNev = "Bench";
  h.XMLAdatokRec.ProgramVerzio = "1";
  h.CegAdatokRec.Nev = W("Árvíztűrő Kft.");
  h.EllenorzesRec.FkTetelek = "0";
}

// Nobody watches: the steps run without windows, as in the command-line tool.
// It notes when the export's saving begins, for the time of the rows and of the
// saving apart (the share of each on the wait window's bar).
class SilentUserInterface : public UserInterface {
 public:
  bool Message(MessageKind, const std::string&, const std::string&) override { return false; }
  // Only the first matching update sets the time; later ones with the same text leave it alone.
  void WaitUpdate(const WaitState& state) override {
    if (!saveStart && state.message == saving) saveStart = std::chrono::steady_clock::now();
  }
  // Stays empty if the saving message never comes; main then leaves out export_rows_s and
  // export_save_s.
  std::optional<std::chrono::steady_clock::time_point> saveStart;

 private:
  // Compared with the whole message, so it must equal the export's wording exactly.
  const std::string saving = W("Ideiglenes munkafüzet mentése folyamatban");
};

}  // namespace

int main(int argc, char** argv) {
  int items = 0;
  std::string out;
  // Arguments are read in pairs: an unknown name is skipped with its value. A count that is not a
  // number becomes 0 and ends in the usage message.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--items") items = std::atoi(argv[i + 1]);
    else if (a == "--out") out = argv[i + 1];
  }
  if (items <= 0 || out.empty()) {
    std::fprintf(stderr, "usage: varno-export-bench --items N --out FILE.xlsx|FILE.xls\n");
    return 2;
  }
  const WorkbookKind kind = KindOfFileName(out);
  SilentUserInterface ui;
  Feedback feedback(ui);
  SpreadsheetSession excel;
  LoadedDocument doc;
  Header(doc.Header);
  doc.Ledger = NewLedgerDataModule(SchemaFamily::V1010);

  auto t0 = std::chrono::steady_clock::now();
  Fill(*doc.Ledger, items);
  std::printf("fill_s=%.2f\n", Seconds(t0));
  std::printf("rss_loaded_kb=%ld\n", StatusKb("VmRSS"));

  t0 = std::chrono::steady_clock::now();
  // The joined table is kept in doc.Items, which the column count at the end reads too.
  doc.Items = JoinLedgerItems(doc, feedback);
  std::printf("join_s=%.2f\n", Seconds(t0));
  const long joined = StatusKb("VmRSS");
  std::printf("rss_joined_kb=%ld\n", joined);

  // Must come after the join and before the export, or the peak would include memory that the join
  // used only for a while.
  ResetPeak();
  t0 = std::chrono::steady_clock::now();
  const double cpu0 = CpuSeconds();
  const bool ok = ExportLedgerItems(doc, out, kind, false, excel, feedback);
  std::printf("export_s=%.2f\n", Seconds(t0));
  if (ui.saveStart) {
    std::printf("export_rows_s=%.2f\n", std::chrono::duration<double>(*ui.saveStart - t0).count());
    std::printf("export_save_s=%.2f\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - *ui.saveStart).count());
  }
  // Counts all threads of the process, so it can exceed export_s.
  std::printf("export_cpu_s=%.2f\n", CpuSeconds() - cpu0);
  std::printf("export_peak_kb=%ld\n", StatusKb("VmHWM"));
  std::printf("export_overhead_kb=%ld\n", StatusKb("VmHWM") - joined);

  // What the item sheets hold, column by column.
  MemTable& t = *doc.Items;
  long long cells = 0;
  std::string columns;
  for (int f = 0; f < t.FieldCount(); ++f) {
    if (!t.Field(f).visible) continue;
    long long filled = 0, chars = 0;
    for (int r = 0; r < t.RecordCount(); ++r) {
      if (t.IsNull(r, f)) continue;
      if (t.Field(f).type == FieldType::String) {
        const size_t n = t.GetString(r, f).size();
        // An empty text counts as no value, like a null, and so does not lower the average length.
        if (n == 0) continue;
        chars += static_cast<long long>(n);
      }
      // A date of zero or below counts as an empty cell.
      if ((t.Field(f).type == FieldType::Date || t.Field(f).type == FieldType::DateTime) && t.GetFloat(r, f) <= 0)
        continue;
      ++filled;
    }
    cells += filled;
    char type = 'n';
    if (t.Field(f).type == FieldType::String) type = 's';
    if (t.Field(f).type == FieldType::Date) type = 'd';
    if (t.Field(f).type == FieldType::DateTime) type = 't';
    const long long avg = filled > 0 ? chars / filled : 0;
    // Adding half the record count rounds to the nearest percent: 2 of 3 rows give (200 + 1) / 3 =
    // 67. A column filled in fewer than one row in 200 shows 0.
    const long long pct = t.RecordCount() > 0 ? (filled * 100 + t.RecordCount() / 2) / t.RecordCount() : 0;
    if (!columns.empty()) columns += ',';
    // The type is made a string first, because adding a char to a literal would move a pointer
    // instead of joining text. A text column of average length 18, filled in half the rows, gives
    // s:18:50.
    columns += std::string(1, type) + ":" + std::to_string(avg) + ":" + std::to_string(pct);
  }
  std::printf("cells=%lld\n", cells);
  std::printf("columns=%s\n", columns.c_str());
  // The figures are printed even when the export fails; only the exit code tells.
  return ok ? 0 : 1;
}
