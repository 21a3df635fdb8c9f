// A section read in pieces by several workers gives exactly what the one-thread
// reader gives: the same rows in the same order, the same messages, the same
// ErrorLocation and line numbers, on sound documents of every version and knob
// and on damaged ones, wherever the damage falls among the pieces.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/errors.h"
#include "common/feedback.h"
#include "load_fixture.h"
#include "testsupport/recording_ui.h"
#include "varnogen/generator.h"
#include "varnoxml/header_reader.h"
#include "varnoxml/ledger_tables.h"
#include "varnoxml/line_reader.h"
#include "varnoxml/load_driver.h"

using namespace varno;

namespace {

// Everything a load hands back or says, as text.
struct Outcome {
  bool ok = false;
  std::string errorLocation, thrown;
  std::vector<std::string> messages;
  std::vector<std::vector<std::string>> tables;  // rows in the order they were read

  bool operator==(const Outcome&) const = default;
};

std::vector<std::string> RowsAsRead(const MemTable& t) {
  std::vector<std::string> out;
  for (int row = 0; row < t.RecordCount(); ++row) {
    std::string s;
    for (int f = 0; f < t.FieldCount(); ++f) s += (f ? "|" : "") + (t.IsNull(row, f) ? "~" : t.AsText(row, f));
    out.push_back(s);
  }
  return out;
}

Outcome Load(const std::string& path, const DocumentHeader& header, const SectionReading& reading) {
  RecordingUserInterface ui;
  Feedback fb(ui);
  Outcome o;
  try {
    LoadXMLTablesResult r = LoadXMLTables(path, header, fb, reading);
    o.ok = r.Ok;
    o.errorLocation = r.ErrorLocation;
    if (r.Ledger) {
      for (int id = 0; id < kLedgerTableCount; ++id)
        if (const MemTable* t = r.Ledger->Table(static_cast<LedgerTableId>(id))) o.tables.push_back(RowsAsRead(*t));
    }
  } catch (const std::exception& e) {
    o.thrown = e.what();
  }
  o.messages = ui.TextsUtf8();
  return o;
}

// Loads the document alone and in pieces of several sizes (small enough that a
// row spans several of them, or many rows lie in one); all must agree.
void ExpectPiecesAgree(const std::string& path, const std::string& what) {
  SCOPED_TRACE(what);
  RecordingUserInterface ui;
  Feedback fb(ui);
  const HeaderReadResult header = ReadXMLHeader(path, fb);
  if (!header.Ok) return;  // no load to compare
  const Outcome alone = Load(path, header.Header, SectionReading{1, 0});
  for (const int64_t piece : {int64_t{97}, int64_t{3000}}) {
    const Outcome pieces = Load(path, header.Header, SectionReading{3, piece});
    EXPECT_TRUE(pieces == alone) << "pieces of " << piece << " bytes; alone: ok " << alone.ok << ", "
                                 << Cp1250ToUtf8(alone.errorLocation) << Cp1250ToUtf8(alone.thrown)
                                 << "; in pieces: ok " << pieces.ok << ", " << Cp1250ToUtf8(pieces.errorLocation)
                                 << Cp1250ToUtf8(pieces.thrown);
  }
}

varnogen::Options Opt(const std::string& version, int64_t items, void (*knobs)(varnogen::Options&) = nullptr) {
  varnogen::Options o;
  o.version = version;
  o.items = items;
  o.files = 2;
  if (knobs) knobs(o);
  return o;
}

TEST(PieceLoad, SoundDocumentsOfEveryVersionAndKnob) {
  const std::vector<std::pair<const char*, varnogen::Options>> cases = {
      {"1.0.0.0", Opt("1.0.0.0", 300)},
      {"1.0.1.1 cp1250 lf", Opt("1.0.1.1", 300,
                                [](varnogen::Options& o) {
                                  o.encoding = varnogen::Encoding::Windows1250;
                                  o.lineEnd = varnogen::LineEnd::Lf;
                                })},
      {"1.0.1.1 shuffled, pairs, special, overlong", Opt("1.0.1.1", 300,
                                                         [](varnogen::Options& o) {
                                                           o.shuffleRows = true;
                                                           o.emptyStyle = varnogen::EmptyStyle::StartEnd;
                                                           o.specialChars = true;
                                                           o.overlongStrings = true;
                                                           o.commaDecimals = true;
                                                         })},
      {"2.0.0.0", Opt("2.0.0.0", 300)},
  };
  for (const auto& [name, options] : cases) {
    loadtest::TempDir dir;
    const auto summary = varnogen::GenerateDocument(options, dir / "doc.xml");
    ExpectPiecesAgree(summary.paths.at(0), name);
  }
}

// One line of a sound document changed: dropped, doubled, emptied, made too long,
// given a row tag or a bad value, or the file cut there; at places spread over
// the item section, so that the damage falls in the first, a middle and the last
// piece, and on piece boundaries.
TEST(PieceLoad, DamagedDocumentsWhereverTheDamageFalls) {
  loadtest::TempDir dir;
  const auto summary = varnogen::GenerateDocument(Opt("1.0.1.1", 120), dir / "sound.xml");
  std::ifstream in(summary.paths.at(0), std::ios::binary);
  const std::string sound((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<size_t> lineStarts{0};
  for (size_t i = 0; i < sound.size(); ++i)
    if (sound[i] == '\n' && i + 1 < sound.size()) lineStarts.push_back(i + 1);
  const size_t items = sound.find("<FkTetelek>");
  ASSERT_NE(items, std::string::npos);
  size_t first = 0;
  while (lineStarts[first] < items) ++first;
  const size_t lines = lineStarts.size() - first;
  const struct {
    const char* name;
    std::string (*change)(const std::string& line);
  } damages[] = {
      {"dropped", [](const std::string&) { return std::string(); }},
      {"doubled", [](const std::string& l) { return l + l; }},
      {"emptied", [](const std::string&) { return std::string("\r\n"); }},
      {"a row tag", [](const std::string& l) { return "  <Tet>\r\n" + l; }},
      {"a bad value", [](const std::string& l) { return "<TetID>x1</TetID><Osszeg>1,2,3</Osszeg>" + l; }},
      {"too long", [](const std::string& l) { return std::string(LineReader::kMaxLineLength + 1, 'z') + l; }},
  };
  int n = 0;
  for (size_t k = first; k < lineStarts.size(); k += std::max<size_t>(1, lines / 8)) {
    const size_t begin = lineStarts[k], end = k + 1 < lineStarts.size() ? lineStarts[k + 1] : sound.size();
    const std::string line = sound.substr(begin, end - begin);
    for (const auto& d : damages) {
      const std::string path =
          dir.Write("d" + std::to_string(n++) + ".xml", sound.substr(0, begin) + d.change(line) + sound.substr(end));
      ExpectPiecesAgree(path, std::string(d.name) + " at line " + std::to_string(k + 1));
    }
    const std::string cut = dir.Write("c" + std::to_string(n++) + ".xml", sound.substr(0, begin + line.size() / 2));
    ExpectPiecesAgree(cut, "cut in line " + std::to_string(k + 1));
  }
}

// The fuzz corpus: documents damaged in every way the load has met.
TEST(PieceLoad, TheFuzzCorpus) {
  for (const auto& e : std::filesystem::directory_iterator(std::string(VARNO_SOURCE_DIR) + "/tests/fuzz/corpus"))
    if (e.is_regular_file()) ExpectPiecesAgree(e.path().string(), e.path().filename().string());
}

// A cancel at any check of a load in pieces stops it, the workers with it, and
// hands nothing over.
TEST(PieceLoad, CancelAtAnyCheck) {
  loadtest::TempDir dir;
  const auto summary = varnogen::GenerateDocument(Opt("1.0.1.1", 200), dir / "doc.xml");
  const std::string path = summary.paths.at(0);
  RecordingUserInterface ui;
  Feedback fb(ui, std::chrono::milliseconds(0));  // every event pass is due
  const HeaderReadResult header = ReadXMLHeader(path, fb);
  ASSERT_TRUE(header.Ok);
  const SectionReading pieces{3, 500};
  const LoadXMLTablesResult whole = LoadXMLTables(path, header.Header, fb, pieces);
  ASSERT_TRUE(whole.Ok);
  // Every row read is a step of the bar, and every step asks (the passes while
  // waiting for a piece ask too, as often as the waits last).
  int rows = 0;
  for (int id = 0; id < kLedgerTableCount; ++id)
    if (const MemTable* t = whole.Ledger->Table(static_cast<LedgerTableId>(id))) rows += t->RecordCount();
  for (int n : {0, 1, rows / 2, rows - 1}) {
    SCOPED_TRACE(n);
    ui.Clear();
    ui.cancelAfterChecks = n;
    EXPECT_THROW(LoadXMLTables(path, header.Header, fb, pieces), Cancelled);
    ui.cancelAfterChecks = -1;
    fb.ClearCancel();
  }
}

}  // namespace
