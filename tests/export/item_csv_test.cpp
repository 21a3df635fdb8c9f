/*
 * Checks the bytes that WriteItemCsv puts into a CSV file and the JSON description it writes
 * beside it. Items edits the first fixture item and then joins the ledger, so the edited values
 * reach the flat table being written. One test reads both files back and compares rows, columns
 * and header; the other cancels the writer at successive checks and looks at what is left in the
 * folder.
 */
#include "export/item_csv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/feedback.h"
#include "export/mem_to_xls.h"
#include "export_test_support.h"
#include "ledger_fixture.h"
#include "testsupport/recording_ui.h"
#include "testsupport/temp_dir.h"
#include "varnoxml/header_json.h"

using namespace varno;
using namespace varno::test;
using namespace std::chrono_literals;

namespace {

// The flat item table of a 1.0.1.1 fixture whose first item's text needs
// quoting and whose amounts need all four decimals and more digits than a double.
std::unique_ptr<MemTable> Items(LoadedDocument& doc, Feedback& fb) {
  MemTable& tet = *doc.Ledger->tblFkTet;
  const int row = tet.RowAt(0);  // (10, 1)
  tet.SetString(row, tet.FieldByName("SZOVEG"), W("a;b \"c\"\r\nd"));
  // Currency cells hold whole ten-thousandths, so INT64_MAX is written as 922337203685477.5807 and
  // the -1 below as -0.0001.
  tet.SetCurrency(row, tet.FieldByName("OSSZEG"), INT64_MAX);
  tet.SetCurrency(row, tet.FieldByName("DEVOSSZEG"), -1);
  // The join has to come after the edits, because the flat table takes its values from these rows.
  return JoinLedgerItems(doc, fb);
}

TEST(ItemCsv, BytesOfTheTableAndItsDescription) {
  TempDir dir;
  RecordingUserInterface ui;
  Feedback fb(ui, 0ms);
  LoadedDocument doc = LoadFixture("1.0.1.1");
  const std::unique_ptr<MemTable> items = Items(doc, fb);
  const std::string path = dir / "t.csv";
  WriteItemCsv(*items, doc.Header, path, fb);

  const std::string csv = ReadAll(path);
  // rfind from position 0 can match only at the very start, so this demands the three-byte UTF-8
  // mark; the offsets of 3 further down step over it.
  ASSERT_EQ(csv.rfind("\xEF\xBB\xBF", 0), 0u);
  const std::string heading =
      "Bizonylat azo.;Napló azo.;Napló;Bizonylatszám;GE dátum;Időszak azo.;Időszak;Tétel azo.;Szöveg;"
      "Tartozik számla;Tartozik megnevezés;Követel számla;Követel megnevezés;Összeg;Dev. összeg;Devizanem;ÁFA alap;"
      "ÁFA kulcs;Partnerkód;Partner megnevezés;Pénzügyi azonosító;Telj. dátum;Fiz. határidő;Sztornózott tétel;"
      "Sztornó tétel azo.;Rögzítőkód;Rögzítő;Rögzítve;Követel számla idegen megnevezése;"
      "Követel számla idegen azonosítója;Tartozik számla idegen megnevezése;Tartozik számla idegen azonosítója\r\n";
  // Every line ends with CR LF; a field with ";", a quote or a line break is
  // quoted, its quotes doubled; a null is empty (the item without a partner has
  // the partner of key 0, as the join reads an empty key).
  const std::string first =
      "10;1;Vegyes napló;SZ-001;2012-03-15;1;2012. március;1;\"a;b \"\"c\"\"\r\nd\";911;Árbevétel;311;Vevők;"
      "922337203685477.5807;-0.0001;;;;P5;Kovács és Társa Kft.;;;;;;;;;Customers;C311;;\r\n";
  // Numbers carry no padding: the amount is -250.25, not -250.2500, and the foreign amount a plain
  // 10, although the description declares four decimals.
  const std::string second =
      "20;2;Bank;SZ-002;2012-03-16;1;2012. március;3;Hármas tétel;311;Vevők;911;Árbevétel;-250.25;10;EUR;;;"
      "P0;Nulla partner;;;2012-04-14;;7;R1;Rögzítő Ödön;2012-03-15 00:00:00;;;Customers;C311\r\n";
  EXPECT_EQ(Cp1250ToUtf8(W(csv.substr(3, heading.size()))), heading);
  EXPECT_EQ(csv.substr(3 + heading.size(), first.size()), first);
  EXPECT_EQ(csv.substr(3 + heading.size() + first.size(), second.size()), second);
  size_t lines = 0;
  for (size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 1u + 4u + 1u);  // heading, four items, the line break inside the quoted text

  const auto d = nlohmann::ordered_json::parse(ReadAll(path + ".json"));
  EXPECT_EQ(d["file"], "t.csv");
  EXPECT_EQ(d["delimiter"], ";");
  EXPECT_EQ(d["line_end"], "\r\n");
  EXPECT_EQ(d["rows"], 4);
  // The flat table of 1.0.1.x has 36 fields, four of them hidden keys, which leaves 32 columns.
  ASSERT_EQ(d["columns"].size(), 32u);
  // ordered_json keeps its keys in insertion order, so this comparison fixes their order as well
  // as their values.
  EXPECT_EQ(d["columns"][0], (nlohmann::ordered_json{{"name", "Bizonylat azo."}, {"field", "BIZID"}, {"type", "integer"}}));
  EXPECT_EQ(d["columns"][4]["type"], "date");
  EXPECT_EQ(d["columns"][8]["type"], "string");
  EXPECT_EQ(d["columns"][13], (nlohmann::ordered_json{{"name", "Összeg"}, {"field", "OSSZEG"}, {"type", "number"}, {"decimals", 4}}));
  EXPECT_EQ(d["columns"][27]["type"], "datetime");
  Json header = Json::object();
  AddHeaderRecords(header, doc.Header);
  EXPECT_EQ(d["header"].dump(), header.dump());
}

TEST(ItemCsv, ACancelKeepsBothOldFiles) {
  TempDir dir;
  const std::string path = dir.Write("t.csv", "old");
  dir.Write("t.csv.json", "old description");
  LoadedDocument doc = LoadFixture("2.0.0.0");
  RecordingUserInterface quiet;
  // The join gets a feedback of its own, so its cancel checks do not count against the limits set
  // for the writer below.
  Feedback join(quiet, 0ms);
  const std::unique_ptr<MemTable> items = JoinLedgerItems(doc, join);
  // A limit of n lets n checks pass and cancels at the next one. The last round, with 4, therefore
  // needs a writer that checks at least five times for this table.
  for (int checks = 0; checks < 5; ++checks) {
    RecordingUserInterface ui;
    Feedback fb(ui, 0ms);
    ui.cancelAfterChecks = checks;
    EXPECT_THROW(WriteItemCsv(*items, doc.Header, path, fb), Cancelled) << checks;
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(ReadAll(path + ".json"), "old description");
    // The exact listing also rules out a temporary file left behind by the cancelled run.
    EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"t.csv", "t.csv.json"}));
  }
}

}  // namespace
