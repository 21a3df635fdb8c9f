/*
 * Builds an XML file as a list of text lines, lets a test change single lines, and feeds the
 * result to the checker. CleanDocument gives a fresh TestDoc; Set, Insert and Erase change it, and
 * Bytes or Cp1250Bytes turns it into file content. CheckerTest then takes one of two paths: Run
 * writes the bytes to disk and goes through RunChecks, while Load puts them straight into the
 * checker's line list. Events and Errors read the outcome back as UTF-8, so call them after one of
 * these.
 */
#pragma once
// A small, clean Varno XML document of version 1.0.1.1 built in the tests, with
// helpers to find and change its lines, and a fixture that runs the checker on
// it with a fixed clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "checker/checker.h"
#include "common/codepage.h"
#include "common/recording_ui.h"
#include "common/textutil.h"
#include "common/version.h"

namespace varno::checker::test {

inline const char* const kRoot =
    "<Adatok xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">";

// The lines of a document, UTF-8, without line breaks.
class TestDoc {
 public:
  std::vector<std::string> lines;

  // Index of the n-th line (1-based n) whose text without indentation is `text`.
  int Index(std::string_view text, int nth = 1) const {
    // The && skips the decrement unless the text matches, so nth counts matches only. For
    // "<Kod>1</Kod>" with nth 2 in the clean document, the Naplo row takes it to 1 and the Idoszak
    // row to 0, and the latter's index is returned.
    for (size_t i = 0; i < lines.size(); ++i)
      if (TrimBlanks(lines[i]) == text && --nth == 0) return static_cast<int>(i);
    // Marks the test failed without stopping it; callers go on with -1, and Number returns 0.
    ADD_FAILURE() << "no line " << text;
    return -1;
  }
  // 1-based line number of the same.
  int Number(std::string_view text, int nth = 1) const { return Index(text, nth) + 1; }
  // Replaces the text of a line, keeping its indentation.
  void Set(int index, std::string_view text) {
    std::string& line = lines[static_cast<size_t>(index)];
    // A line of blanks only has no such position; all of it then counts as indentation and the
    // text is appended.
    const size_t indent = line.find_first_not_of(" \t");
    line = line.substr(0, indent == std::string::npos ? line.size() : indent) + std::string(text);
  }
  void Set(std::string_view old, std::string_view text, int nth = 1) { Set(Index(old, nth), text); }
  // The new line goes before the one now at `index`; an index equal to the size appends. It is
  // stored as given, so the caller supplies the indentation, and the numbers of later lines rise
  // by one.
  void Insert(int index, std::string_view line) { lines.insert(lines.begin() + index, std::string(line)); }
  void Erase(int index, int count = 1) { lines.erase(lines.begin() + index, lines.begin() + index + count); }
  // The file's bytes, each line ended by `eol`.
  std::string Bytes(const char* eol = "\r\n") const {
    std::string out;
    for (const auto& l : lines) out += l + eol;
    return out;
  }
  // Same, converted to Windows-1250 with the declaration naming that encoding.
  std::string Cp1250Bytes() const {
    TestDoc copy = *this;
    copy.lines[0] = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>";
    return Utf8ToCp1250(copy.Bytes());
  }
};

// The control numbers under Ellenorzes equal the row counts of the tables below, and the items
// refer to rows that exist: accounts 311 and 911, partner 1, BizID 1 and 2. A test that adds or
// removes rows must change the matching number too, unless the mismatch is what it wants.
inline TestDoc CleanDocument() {
  TestDoc d;
  auto add = [&](int level, const std::string& text) { d.lines.push_back(std::string(2 * level, ' ') + text); };
  auto leaf = [&](int level, const std::string& name, const std::string& value) {
    // An empty value becomes a self-closing tag, so such a line is found as "<Epulet/>", not as an
    // opening and closing pair.
    add(level, value.empty() ? "<" + name + "/>" : "<" + name + ">" + value + "</" + name + ">");
  };
  d.lines.push_back("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  d.lines.push_back(kRoot);
  add(1, "<XMLAdatok>");
  leaf(2, "Verzio", "1.0.1.1");
  add(2, "<LetrehozoProgram>");
  leaf(3, "Nev", "Könyvelő");
  leaf(3, "Verzio", "2.1");
  add(2, "</LetrehozoProgram>");
  leaf(2, "Letrehozva", "2024-01-15T10:20:30");
  add(1, "</XMLAdatok>");
  add(1, "<Cegadatok>");
  leaf(2, "Nev", "Minta Kft.");
  leaf(2, "Adoszam", "12345678-1-23");
  leaf(2, "KezdoDatum", "2023-01-01");
  leaf(2, "VegsoDatum", "2023-12-31");
  leaf(2, "Penznem", "HUF");
  leaf(2, "PenzEgyseg", "MNB alapegység");
  add(2, "<Cim>");
  leaf(3, "Orszag", "Magyarország");
  leaf(3, "Telepules", "Budapest");
  leaf(3, "Irszam", "1011");
  leaf(3, "KozterNev", "Fő");
  leaf(3, "KozterJell", "utca");
  leaf(3, "Hazszam", "1");
  leaf(3, "Epulet", "");
  leaf(3, "Lepcsohaz", "");
  leaf(3, "Emelet", "2");
  leaf(3, "Ajto", "3");
  add(2, "</Cim>");
  leaf(2, "KapcsolatTarto", "Kiss Anna");
  leaf(2, "Telefonszam", "");
  add(1, "</Cegadatok>");
  add(1, "<Parameterek>");
  add(2, "<SzamlaSzamok>");
  for (const char* n : {"Vevo", "Szallito", "Penztar", "Bank", "Deviza", "BeAFA", "ViAFA", "KoAFA"}) leaf(3, n, "311");
  add(2, "</SzamlaSzamok>");
  add(1, "</Parameterek>");
  add(1, "<Ellenorzes>");
  leaf(2, "Naplok", "1");
  leaf(2, "Idoszakok", "1");
  leaf(2, "Szamlaszamok", "2");
  leaf(2, "Partnerek", "1");
  leaf(2, "Rogzitok", "1");
  leaf(2, "FkBizonylatok", "2");
  leaf(2, "FkTetelek", "3");
  add(1, "</Ellenorzes>");
  auto table = [&](const std::string& section, const std::string& record,
                   const std::vector<std::vector<std::pair<std::string, std::string>>>& rows) {
    add(1, "<" + section + ">");
    for (const auto& row : rows) {
      add(2, "<" + record + ">");
      for (const auto& [name, value] : row) leaf(3, name, value);
      add(2, "</" + record + ">");
    }
    add(1, "</" + section + ">");
  };
  table("Naplok", "Naplo", {{{"Kod", "1"}, {"Nev", "Vegyes"}}});
  table("Idoszakok", "Idoszak", {{{"Kod", "1"}, {"Nev", "Január"}}});
  table("Szamlaszamok", "Szamlaszam",
        {{{"Kod", "311"}, {"TKod", "311"}, {"Nev", "Vevők"}, {"ITKod", ""}, {"INev", ""}},
         {{"Kod", "911"}, {"TKod", "911"}, {"Nev", "Árbevétel"}, {"ITKod", ""}, {"INev", ""}}});
  table("Partnerek", "Partner", {{{"Kod", "1"}, {"TKod", "P1"}, {"Nev", "Partner Kft."}}});
  table("Rogzitok", "Rogzito", {{{"Kod", "1"}, {"TKod", "R1"}, {"Nev", "Rögzítő"}}});
  table("FkBizonylatok", "Biz",
        {{{"BizID", "1"}, {"Naplo", "1"}, {"BizSzam", "SZ-1"}, {"Datum", "2023-01-10"}, {"Idoszak", "1"}},
         {{"BizID", "2"}, {"Naplo", "1"}, {"BizSzam", "SZ-2"}, {"Datum", "2023-01-11"}, {"Idoszak", "1"}}});
  // Items 1 and 2 belong to BizID 1 and item 3 to BizID 2; apart from the ids they differ only in
  // Szoveg.
  auto item = [](const char* biz, const char* tet, const char* text) {
    return std::vector<std::pair<std::string, std::string>>{
        {"BizID", biz},   {"TetID", tet},         {"Szoveg", text},    {"Tartozik", "311"},
        {"Kovetel", "911"}, {"Osszeg", "1000.50"}, {"DevOsszeg", ""},   {"DevNem", ""},
        {"AfaAlap", ""},  {"AfaKulcs", ""},       {"Partner", "1"},    {"PuAzo", ""},
        {"TeljDatum", "2023-01-10"}, {"FizHatarido", ""}, {"Szt", ""}, {"SztTetID", ""},
        {"Rogzito", "1"}, {"Rogzitve", "2023-01-10 12:00:00"}};
  };
  table("FkTetelek", "Tet", {item("1", "1", "Áru"), item("1", "2", "ÁFA"), item("2", "3", "Bank")});
  d.lines.push_back("</Adatok>");
  return d;
}

// The run's fixed texts.
inline const char* const kNow = "2024-05-06 07:08:09";
inline const char* const kVersion = "1.2.3.4";

// A checker with a recording interface and a fixed clock; runs on documents
// written to a temporary file.
class CheckerTest : public ::testing::Test {
 protected:
  RecordingUserInterface ui;
  Checker checker;
  std::string path;

  CheckerTest() {
    checker.SetClock([] { return std::string(kNow); });
    ProgramVersion = kVersion;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Names of parameterized tests contain '/', which the path would take for a folder. The
    // process id keeps parallel runs of one test apart: test Clean of suite CheckerTest in process
    // 42 gets varno_check_CheckerTest_Clean_42.xml.
    for (char& c : name)
      if (c == '/') c = '_';
    path = ::testing::TempDir() + "varno_check_" + name + "_" + std::to_string(::getpid()) + ".xml";
  }
  ~CheckerTest() override { std::remove(path.c_str()); }

  // The stream closes on return, so the bytes are written out before Run lets the checker read the
  // file; binary mode keeps line ends as given.
  void Write(const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  // Writes the bytes and runs the given checks; returns RunChecks' result.
  bool Run(const std::string& bytes, const CheckSet& checks = CheckSet::All()) {
    Write(bytes);
    return checker.RunChecks(path, checks);
  }
  // Loads the bytes for driving one check directly.
  void Load(const std::string& bytes, const std::string& encoding = "UTF-8") {
    // No file is involved here. The encoding is named apart from the bytes and has to agree with
    // them: the default fits Bytes, not Cp1250Bytes.
    checker.Lines().Assign(bytes);
    checker.ResetEvents();
    checker.SetEncoding(encoding);
  }
  // The event list in UTF-8.
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (const auto& e : checker.Events()) out.push_back(Cp1250ToUtf8(e));
    return out;
  }
  // Only the error lines, UTF-8.
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match only at the start, so a line with the prefix
    // further in is left out.
    for (const auto& e : Events())
      if (e.rfind("Hiba - ", 0) == 0) out.push_back(e);
    return out;
  }
};

// Switches the listed checks on in a default-constructed set; the others keep their default state.
inline CheckSet Only(std::initializer_list<Check> checks) {
  CheckSet set;
  for (const Check c : checks) set.Set(c, true);
  return set;
}

}  // namespace varno::checker::test
