// Whole runs: the event list layout, progress, stops and hostile files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include "checker_fixture.h"
#include "common/errors.h"
#include "varnogen/generator.h"

using namespace varno;
using namespace varno::checker;
using namespace varno::checker::test;
using Lines = std::vector<std::string>;

namespace {

// The three lines a run begins with.
Lines Header(const std::string& path) {
  return {"Info - Ellenőrző program verziószáma: 1.2.3.4", "Info - Ellenőrzött fájl: " + path,
          "Info - Ellenőrzés kezdetének időpontja: 2024-05-06 07:08:09"};
}
const char* const kNoSpecial = "Info - A fájl nem tartalmazza a teszteléshez szükséges speciális karaktereket: &, <";
const char* const kEnd = "Info - Ellenőrzés befejezésének időpontja: 2024-05-06 07:08:09";
const char* const kTitles[] = {"Egyedi XML struktúra ellenőrzése",
                               "Címkék ellenőrzése",
                               "Kitöltöttség ellenőrzése",
                               "Formátum ellenőrzése",
                               "Szöveges mezők hosszúságának ellenőrzése",
                               "Egyedi kulcsok (PK) ellenőrzése",
                               "Idegen kulcsok (FK) ellenőrzése",
                               "A megadott ellenőrző számok ellenőrzése"};

// Records what the run tells the window.
struct Recorder : CheckObserver {
  std::vector<std::string> calls;
  EventLines appended;
  long lineSteps = 0;
  void ErrorCountChanged(int n) override { calls.push_back("errors " + std::to_string(n)); }
  void EventsCleared() override { calls.push_back("cleared"); }
  void EventAppended(const std::string& line) override { appended.push_back(line); }
  void ChecksPlanned(int total) override { calls.push_back("0/" + std::to_string(total)); }
  void CheckDone(int done, int total) override {
    calls.push_back(std::to_string(done) + "/" + std::to_string(total) + " after " + std::to_string(lineSteps));
  }
  void LoadStarted() override { calls.push_back("load"); }
  void LoadFinished() override { calls.push_back("loaded"); }
  void LinesPlanned(int lines) override { calls.push_back("lines " + std::to_string(lines)); }
  void LineStep() override { ++lineSteps; }
};

class Run : public CheckerTest {};

TEST_F(Run, CleanDocumentWithEveryCheck) {
  Recorder recorder;
  checker.SetObserver(&recorder);
  const Doc doc = CleanDocument();
  EXPECT_TRUE(CheckerTest::Run(doc.Bytes()));
  Lines expected = Header(path);
  for (const char* title : kTitles) {
    expected.push_back("");
    expected.push_back(std::string("Info - ") + title);
  }
  expected.insert(expected.end(), {"", kNoSpecial, "", kEnd});
  EXPECT_EQ(Events(), expected);
  EXPECT_EQ(checker.ErrorCount(), 0);
  EXPECT_EQ(checker.Outcome(), RunOutcome::Completed);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(recorder.appended, checker.Events());

  // Progress: eight checks; the line bar set to the line count before each one.
  const int n = static_cast<int>(doc.lines.size());
  const std::string lines = "lines " + std::to_string(n);
  ASSERT_GE(recorder.calls.size(), 5u);
  EXPECT_EQ((Lines(recorder.calls.begin(), recorder.calls.begin() + 5)),
            (Lines{"errors 0", "0/8", "load", "loaded", "cleared"}));
  Lines progress(recorder.calls.begin() + 5, recorder.calls.end());
  // Lines read: structure all, tags all but the declaration and the root line,
  // the six walks all but the first; the key check walks once more without the bar.
  const long counts[] = {n, n - 2, n - 1, n - 1, n - 1, n - 1, n - 1, n - 1};
  Lines expectedProgress;
  long steps = 0;
  for (int k = 0; k < 8; ++k) {
    steps += counts[k];
    expectedProgress.push_back(lines);
    expectedProgress.push_back(std::to_string(k + 1) + "/8 after " + std::to_string(steps));
  }
  EXPECT_EQ(progress, expectedProgress);
}

TEST_F(Run, OnlyTheStructureCheck) {
  Recorder recorder;
  checker.SetObserver(&recorder);
  Doc doc = CleanDocument();
  doc.Set("<Nev>Vegyes</Nev>", "<Nev>A &amp; B &lt; C</Nev>");  // only the format check tallies these
  EXPECT_TRUE(CheckerTest::Run(doc.Bytes(), Only({Check::Structure})));
  Lines expected = Header(path);
  expected.insert(expected.end(), {"", "Info - Egyedi XML struktúra ellenőrzése", "", kNoSpecial, "", kEnd});
  EXPECT_EQ(Events(), expected);
  EXPECT_EQ(recorder.calls[1], "0/1");
  EXPECT_EQ(recorder.calls.back().substr(0, 4), "1/1 ");
}

TEST_F(Run, SpecialCharacterLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"A &amp; B &lt; C", "Info - A fájl tartalmazza a teszteléshez szükséges speciális karaktereket: &, <"},
      {"A &amp; B", "Info - A fájl nem tartalmazza a teszteléshez szükséges speciális karaktert: <"},
      {"A &lt; B", "Info - A fájl tartalmazza a teszteléshez szükséges speciális karaktereket: &, <"},
      {"A<B", "Info - A fájl nem tartalmazza a teszteléshez szükséges speciális karaktert: &"},
      {"A B", kNoSpecial},
  };
  for (const auto& [value, line] : cases) {
    Doc doc = CleanDocument();
    doc.Set("<Nev>Vegyes</Nev>", std::string("<Nev>") + value + "</Nev>");
    CheckerTest::Run(doc.Bytes(), Only({Check::Format}));
    const Lines events = Events();
    const auto special = std::find_if(events.begin(), events.end(),
                                      [](const std::string& e) { return e.rfind("Info - A fájl ", 0) == 0; });
    ASSERT_NE(special, events.end());
    EXPECT_EQ(*special, line) << value;
    EXPECT_EQ(special[-1], "");
  }
}

TEST_F(Run, TagErrorSkipsTheLaterChecksButNotTheClosingLines) {
  Recorder recorder;
  checker.SetObserver(&recorder);
  Doc doc = CleanDocument();
  const int at = doc.Index("<Nev>Vegyes</Nev>");
  doc.Set(at, "<nev>Vegyes</nev>");
  EXPECT_TRUE(CheckerTest::Run(doc.Bytes()));
  Lines expected = Header(path);
  expected.insert(expected.end(),
                  {"", "Info - Egyedi XML struktúra ellenőrzése", "", "Info - Címkék ellenőrzése",
                   "Hiba - Nem megfelelő címke, a helyes címke: <Nev> (" + std::to_string(at + 1) +
                       ". sor): " + doc.lines[static_cast<size_t>(at)],
                   "", "Info - Címke hiba miatt az ellenőrzés meg lett szakítva.",
                   "Info - Javítsa a címkével kapcsolatos hibát, majd ellenőrizze újra a fájlt!", "", kNoSpecial, "",
                   kEnd, "", "Info - A beolvasott fájl 1 hibát tartalmaz."});
  EXPECT_EQ(Events(), expected);
  EXPECT_EQ(recorder.calls.back().substr(0, 4), "2/8 ");  // the bar stops at 2
}

TEST_F(Run, NoCheckTickedLoadsNothing) {
  Write("nincs");
  Recorder recorder;
  checker.SetObserver(&recorder);
  EXPECT_FALSE(checker.RunChecks(path + ".nincs", CheckSet(), fb));
  EXPECT_EQ(checker.Outcome(), RunOutcome::NoCheckSelected);
  ASSERT_EQ(ui.TextsUtf8(), Lines{"Az ellenőrzéshez legalább egy ellenőrzést meg kell jelölni!"});
  EXPECT_EQ(ui.messages[0].kind, MessageKind::Info);
  EXPECT_EQ(recorder.calls, (Lines{"errors 0", "0/0"}));
}

TEST_F(Run, RejectedDeclarationLeavesAnEmptyList) {
  Doc doc = CleanDocument();
  doc.lines[0] = "<?xml version=\"1.1\" encoding=\"UTF-8\"?>";
  EXPECT_TRUE(CheckerTest::Run(doc.Bytes()));
  EXPECT_EQ(checker.Outcome(), RunOutcome::DeclarationRejected);
  EXPECT_TRUE(checker.Events().empty());
  EXPECT_EQ(ui.TextsUtf8(), Lines{"Az 1.0-ásnál nagyobb verziójú XML nem olvasható be (version=\"1.0\")."});
}

TEST_F(Run, AValueThatMustBeAnIntegerStopsTheRun) {
  Doc doc = CleanDocument();
  doc.Set("<Kod>1</Kod>", "<Kod>egy</Kod>");
  EXPECT_THROW(CheckerTest::Run(doc.Bytes()), varno::Error);
  EXPECT_EQ(checker.Outcome(), RunOutcome::Stopped);
  // Up to the primary key check, whose title is the last line: no closing lines.
  const Lines events = Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "Info - Egyedi kulcsok (PK) ellenőrzése");
  EXPECT_EQ(checker.ErrorCount(), 1);  // the format check's integer message
  EXPECT_TRUE(ui.messages.empty());    // the front end shows the error
}

TEST_F(Run, UnreadableFileStopsTheRun) {
  Recorder recorder;
  checker.SetObserver(&recorder);
  EXPECT_THROW(checker.RunChecks(path + ".nincs", CheckSet::All(), fb), varno::FileError);
  EXPECT_EQ(checker.Outcome(), RunOutcome::Stopped);
  EXPECT_EQ(recorder.calls.back(), "loaded");  // the cursor is restored
}

// A run cancelled at any of its event passes (the loading included) throws
// Cancelled and puts back what the run before left: the event list, the error
// count, the outcome and the record the next walk starts from; the window is
// told that its list changed. The next run is as if the cancelled one had not
// been.
TEST_F(Run, CancelPutsBackWhatTheRunBeforeLeft) {
  Doc faulty = CleanDocument();
  faulty.Set("<Nev>Vegyes</Nev>", "<Nev>Kovács & Társa és még nagyon sok más</Nev>");
  for (int i = 0; i < 200; ++i) faulty.Insert(faulty.Index("</Naplok>"), "<!-- kitoltes -->");
  const std::string faultyBytes = faulty.Bytes();
  ASSERT_TRUE(CheckerTest::Run(faultyBytes));
  const Lines firstEvents = Events();
  const int firstErrors = checker.ErrorCount();
  const int firstRecord = checker.RecordRuleIndex();
  ASSERT_GT(firstErrors, 0);

  // A run of another document, counted.
  const std::string cleanBytes = CleanDocument().Bytes();
  Checker counting;
  counting.SetClock([] { return std::string(kNow); });
  counting.SetVersionText(kVersion);
  ui.Clear();
  Write(cleanBytes);
  ASSERT_TRUE(counting.RunChecks(path, CheckSet::All(), fb));
  const Lines cleanEvents = [&] {
    Lines out;
    for (const auto& e : counting.Events()) out.push_back(Cp1250ToUtf8(e));
    return out;
  }();
  const int checks = ui.cancelChecks;
  ASSERT_GT(checks, 3);

  Recorder recorder;
  checker.SetObserver(&recorder);
  for (int n : {0, 1, checks / 2, checks - 1}) {
    SCOPED_TRACE(n);
    ui.Clear();
    recorder.calls.clear();
    ui.cancelAfterChecks = n;
    EXPECT_THROW(checker.RunChecks(path, CheckSet::All(), fb), Cancelled);
    ui.cancelAfterChecks = -1;
    EXPECT_EQ(Events(), firstEvents);
    EXPECT_EQ(checker.ErrorCount(), firstErrors);
    EXPECT_EQ(checker.Outcome(), RunOutcome::Completed);
    EXPECT_EQ(checker.RecordRuleIndex(), firstRecord);
    ASSERT_GE(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[recorder.calls.size() - 2], "cleared");
    EXPECT_EQ(recorder.calls.back(), "errors " + std::to_string(firstErrors));
    EXPECT_TRUE(ui.messages.empty());
  }
  checker.SetObserver(nullptr);
  ASSERT_TRUE(checker.RunChecks(path, CheckSet::All(), fb));
  EXPECT_EQ(Events(), cleanEvents);
}

TEST_F(Run, ErrorLinesOfUtf8DocumentsAreDecoded) {
  Doc doc = CleanDocument();
  const int good = doc.Index("<Nev>Vegyes</Nev>");
  doc.Set(good, "<Nev>Árvíztűrő tükörfúrógép kft</Nev>");  // 29 characters
  const int bad = doc.Index("<Nev>Január</Nev>");
  doc.Set(bad, "<Nev>\xC3\xC3" + std::string(25, 'x') + "</Nev>");  // not UTF-8: no line text
  CheckerTest::Run(doc.Bytes(), Only({Check::MaxLength}));
  const std::string expected = "Hiba - Megengedettnél hosszabb mező (max. hossz: 20 karakter) (" +
                               std::to_string(good + 1) + ". sor): " + doc.lines[static_cast<size_t>(good)];
  EXPECT_EQ(Errors(), Lines{expected});
  // In a Windows-1250 document the line is shown as read; an undecodable UTF-8
  // line text is left out of the event line.
  doc.Set(bad, "<Nev>Január</Nev>");
  CheckerTest::Run(doc.Cp1250Bytes(), Only({Check::MaxLength}));
  EXPECT_EQ(Errors(), Lines{expected});
  doc.Set(bad, "<Nev>\xC3\xC3" + std::string(25, 'x') + "</Nev>");
  doc.Set(good, "<Nev>Vegyes</Nev>");
  CheckerTest::Run(doc.Bytes(), Only({Check::Format}));
  EXPECT_EQ(Errors(), Lines{});
  doc.Set(bad, "<Nev>\xC3\xC3&</Nev>");
  CheckerTest::Run(doc.Bytes(), Only({Check::Format}));
  EXPECT_EQ(Errors(), Lines{"Hiba - Hibásan megadott speciális karakter (& -> &amp;) (" + std::to_string(bad + 1) +
                            ". sor)"});
}

// The events of a run, or the events and the error when it stopped.
Lines RunBothWays(Checker& checker, const std::string& path, const CheckSet& checks) {
  Lines out;
  RecordingUserInterface ui;
  Feedback fb(ui);
  try {
    checker.RunChecks(path, checks, fb);
  } catch (const varno::Error& e) {
    out.push_back(std::string("stopped: ") + e.what());
  }
  for (const auto& e : checker.Events()) out.push_back(Cp1250ToUtf8(e));
  return out;
}

TEST_F(Run, ReplayedWalksGiveTheSameLinesAsWalkingAgain) {
  // The later walks of a run replay the first walk's notes, and the key
  // collection reads them too. Faulty documents, and many randomly damaged
  // ones, must give the same lines with and without the notes.
  std::vector<Doc> docs;
  Doc doc = CleanDocument();
  doc.Set("<Nev>Vegyes</Nev>", "<Nev>Kovács & Társa és még nagyon sok más</Nev>");
  doc.Set("<Datum>2017-01-10</Datum>", "<Datum>2017-02-30</Datum>");
  doc.Set("<TKod>P1</TKod>", "<TKod>P1<b</TKod>");
  doc.Set("<Kod>911</Kod>", "<Kod>311</Kod>");
  doc.Set("<Tartozik>311</Tartozik>", "<Tartozik>312</Tartozik>");
  doc.Set("<Osszeg>1000.50</Osszeg>", "<Osszeg></Osszeg>");
  doc.Set("<FkTetelek>3</FkTetelek>", "<FkTetelek>4</FkTetelek>");
  doc.Set("<Naplo>1</Naplo>", "<Naplo/>");
  docs.push_back(doc);
  // A record whose opening line is damaged: its closing row comes first, and
  // what follows it depends on the record opened last before the walk.
  doc = CleanDocument();
  doc.Set("<Naplo>", "<Naplox>");
  docs.push_back(doc);
  doc.Insert(doc.Index("</Naplo>") + 1, "<Tet>");
  docs.push_back(doc);
  doc = CleanDocument();
  const int journal = doc.Index("<Naplo>");
  const std::vector<std::string> record(doc.lines.begin() + journal, doc.lines.begin() + journal + 4);
  doc.lines.insert(doc.lines.begin() + journal, record.begin(), record.end());
  doc.Set(journal, "<Naplox>");
  docs.push_back(doc);
  // A section without records: the collection runs into the next table.
  doc = CleanDocument();
  doc.Erase(doc.Index("<Idoszak>"), 4);
  docs.push_back(doc);
  // Extra lines inside the tables.
  doc = CleanDocument();
  doc.Insert(doc.Index("<Szamlaszam>", 2), "<!-- kozben -->");
  doc.Insert(doc.Index("</Biz>"), "<Ismeretlen>1</Ismeretlen>");
  docs.push_back(doc);
  std::mt19937 random(2024);
  for (int round = 0; round < 150; ++round) {
    doc = CleanDocument();
    for (int k = 0; k < 3; ++k) {
      const int n = static_cast<int>(doc.lines.size());
      const int at = 2 + static_cast<int>(random() % static_cast<unsigned>(n - 2));
      switch (random() % 3) {
        case 0: doc.Erase(at); break;
        case 1: doc.Insert(at, doc.lines[random() % static_cast<unsigned>(n)]); break;
        default: std::swap(doc.lines[static_cast<size_t>(at)], doc.lines[random() % static_cast<unsigned>(n)]); break;
      }
    }
    docs.push_back(doc);
  }
  // Without the tag check, so that a damaged document still gets every walk.
  CheckSet checks = CheckSet::All();
  checks.Set(Check::Tags, false);
  for (size_t d = 0; d < docs.size(); ++d) {
    Write(docs[d].Bytes());
    Checker replaying, walking;
    replaying.SetClock([] { return std::string(kNow); });
    walking.SetClock([] { return std::string(kNow); });
    walking.UseWalkNotes(false);
    ASSERT_EQ(RunBothWays(replaying, path, checks), RunBothWays(walking, path, checks)) << "document " << d;
    ASSERT_EQ(replaying.RecordRuleIndex(), walking.RecordRuleIndex()) << "document " << d;
    // The key collection alone, after a walk that left its notes, with the
    // walk started from several records opened last.
    Doc journals = CleanDocument();
    journals.lines.resize(static_cast<size_t>(journals.Index("</Naplok>") + 1));
    const std::pair<std::string, const char*> primers[] = {
        {"", ""}, {journals.Bytes(), "Naplok"}, {CleanDocument().Bytes(), "FkTetelek"}};
    for (const auto& [primer, first] : primers) {
      Checker a, b;
      b.UseWalkNotes(false);
      for (Checker* c : {&a, &b}) {
        c->Lines().Assign(primer);
        c->CollectKeys(first);  // the record opened last, for the walk to start from
        c->Lines().Assign(docs[d].Bytes());
        c->SetEncoding("UTF-8");
        c->CheckNotNull();
      }
      for (const char* table : {"Naplok", "Idoszakok", "FkBizonylatok", "Szamlaszamok", "Partnerek", "Rogzitok",
                                "FkTetelek", "Naplok"}) {
        std::string ea, eb;
        std::vector<int32_t> ka, kb;
        try {
          ka = a.CollectKeys(table).Sorted();
        } catch (const varno::Error& e) {
          ea = e.what();
        }
        try {
          kb = b.CollectKeys(table).Sorted();
        } catch (const varno::Error& e) {
          eb = e.what();
        }
        ASSERT_EQ(ka, kb) << "document " << d << " " << first << " " << table;
        ASSERT_EQ(ea, eb) << "document " << d << " " << table;
        ASSERT_EQ(a.RecordRuleIndex(), b.RecordRuleIndex()) << "document " << d << " " << first << " " << table << " lines " << a.LineIndex() << " " << b.LineIndex();
      }
    }
  }
}

TEST_F(Run, KeyValuesFromTheWalkNotesAreTheLinesValues) {
  // The first walk notes the value of every key line; the key checks and the
  // key collection take it from there and read a line only to quote it. Empty
  // values, zero, other number forms and texts that are not integers (which
  // stop the run with the line and the value), and so many empty references
  // that the notes are given up, give what reading the lines gives.
  std::vector<std::pair<std::string, std::string>> edits = {
      {"<Kod>1</Kod>", "<Kod></Kod>"},          {"<Kod>911</Kod>", "<Kod>0</Kod>"},
      {"<Kovetel>911</Kovetel>", "<Kovetel>0</Kovetel>"}, {"<Kod>311</Kod>", "<Kod>$137</Kod>"},
      {"<BizID>1</BizID>", "<BizID> 1</BizID>"}, {"<Partner>1</Partner>", "<Partner>x</Partner>"},
      {"<Naplo>1</Naplo>", "<Naplo>egy</Naplo>"}, {"<TetID>2</TetID>", "<TetID>kettő</TetID>"},
      {"<Idoszak>1</Idoszak>", "<Idoszak></Idoszak>"}};
  std::vector<Doc> docs;
  for (const auto& [old, text] : edits) {
    Doc doc = CleanDocument();
    doc.Set(old, text);
    docs.push_back(doc);
  }
  Doc all = CleanDocument();
  for (const auto& [old, text] : edits) all.Set(old, text);
  docs.push_back(all);
  Doc empty = testdoc::CleanDocument(40);
  for (std::string& line : empty.lines) {
    for (const char* name : {"Tartozik", "Kovetel", "Partner", "Rogzito"}) {
      const std::string open = std::string("<") + name + ">";
      const size_t at = line.find(open);
      if (at != std::string::npos) line = line.substr(0, at) + open + "</" + name + ">";
    }
  }
  docs.push_back(empty);
  CheckSet checks = CheckSet::All();
  checks.Set(Check::Tags, false);
  for (size_t d = 0; d < docs.size(); ++d) {
    for (const CheckSet& set : {checks, Only({Check::FK}), Only({Check::PK, Check::FK})}) {
      Write(docs[d].Bytes());
      Checker noted, reading;
      noted.SetClock([] { return std::string(kNow); });
      reading.SetClock([] { return std::string(kNow); });
      reading.UseWalkNotes(false);
      const Lines expected = RunBothWays(reading, path, set);
      ASSERT_EQ(RunBothWays(noted, path, set), expected) << "document " << d;
      if (d + 1 == docs.size()) {
        // The three mandatory references of each of the 40 items are empty.
        EXPECT_GE(reading.ErrorCount(), 3 * 40) << testing::PrintToString(expected);
      }
    }
  }
}

// A run as the window sees it: the progress calls and the events, or the error
// that stopped it.
Lines RunRecorded(Checker& checker, const std::string& path, const CheckSet& checks) {
  Recorder recorder;
  checker.SetObserver(&recorder);
  Lines out = RunBothWays(checker, path, checks);
  checker.SetObserver(nullptr);
  out.insert(out.end(), recorder.calls.begin(), recorder.calls.end());
  out.push_back("steps " + std::to_string(recorder.lineSteps));
  return out;
}

TEST_F(Run, SliceEndsAnywhereChangeNothing) {
  // The lines come from the file a slice at a time. Slice ends anywhere (in a
  // CR LF pair, in a line longer than what is kept of it, between a line and
  // the one a walk looks ahead to) give the events and the progress of one
  // slice holding the whole document.
  Doc doc = CleanDocument();
  doc.Set("<Nev>Vegyes</Nev>", "<Nev>Kovács & Társa és még nagyon sok más</Nev>");
  doc.Set("<Szoveg>ÁFA</Szoveg>", "<Szoveg>" + std::string(5000, 'x') + "</Szoveg>");
  doc.Set("<Kod>911</Kod>", "<Kod>311</Kod>");
  doc.Set("<Tartozik>311</Tartozik>", "<Tartozik>312</Tartozik>");
  doc.Set("<FkTetelek>3</FkTetelek>", "<FkTetelek>4</FkTetelek>");
  doc.Insert(doc.Index("</Biz>"), "");
  doc.Insert(doc.Index("</Adatok>"), std::string(300, ' ') + "<!-- " + std::string(300, '-') + " -->");
  std::vector<std::string> files;
  for (const char* eol : {"\r\n", "\n", "\r"}) files.push_back(doc.Bytes(eol));
  files.push_back(files[0].substr(0, files[0].size() - 2));  // no break after the last line
  varnogen::Options options;
  options.items = 150;
  options.overlongStrings = options.specialChars = true;
  options.wrongControl = varnogen::Table::FkTetelek;
  varnogen::GenerateDocument(options, path);
  {
    std::ifstream in(path, std::ios::binary);
    files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  CheckSet withoutTags = CheckSet::All();
  withoutTags.Set(Check::Tags, false);  // so that every walk runs on the damaged ones
  for (size_t f = 0; f < files.size(); ++f) {
    Write(files[f]);
    for (const CheckSet& checks : {CheckSet::All(), withoutTags}) {
      Checker whole;
      whole.SetClock([] { return std::string(kNow); });
      const Lines expected = RunRecorded(whole, path, checks);
      for (const size_t slice : {size_t{1}, size_t{7}, size_t{4200}}) {
        if (slice == 1 && f == files.size() - 1) continue;  // byte by byte takes long
        Checker sliced;
        sliced.SetClock([] { return std::string(kNow); });
        sliced.Lines().SetSliceSize(slice);
        ASSERT_EQ(RunRecorded(sliced, path, checks), expected) << "file " << f << ", slice " << slice;
      }
    }
  }
}

TEST_F(Run, AFileThatChangesDuringTheRunStopsItWithAClearError) {
  // The document is read again by every check. Truncated in the middle of the
  // run, it stops the run with an error that names the file; the list keeps
  // what was written, without the closing lines.
  const std::string bytes = testdoc::CleanDocument(150).Bytes();
  for (const int at : {3, 40, 90}) {
    Write(bytes);
    checker.Lines().SetSliceSize(1000);
    int passes = 0;
    ui.onEvents = [&] {
      if (++passes == at) {
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(bytes.size() / 2)), 0);
      }
    };
    try {
      checker.RunChecks(path, CheckSet::All(), fb);
      ADD_FAILURE() << at << ": the run did not stop";
    } catch (const varno::FileError& e) {
      const std::string text = Cp1250ToUtf8(e.what());
      EXPECT_NE(text.find("A fájl az ellenőrzés közben megváltozott ("), std::string::npos) << text;
      EXPECT_NE(text.find(path), std::string::npos) << text;
    }
    ui.onEvents = nullptr;
    EXPECT_EQ(checker.Outcome(), RunOutcome::Stopped);
    const Lines events = Events();
    ASSERT_GE(events.size(), 3u) << at;
    EXPECT_EQ(events[1], "Info - Ellenőrzött fájl: " + path);
    EXPECT_NE(events.back(), kEnd);
  }
}

TEST_F(Run, TheLastOpenedRecordCarriesOverToTheNextRun) {
  EXPECT_EQ(checker.RecordRuleIndex(), 0);
  CheckerTest::Run(CleanDocument().Bytes());
  EXPECT_EQ(checker.TagRules()[checker.RecordRuleIndex()].TagName, "Tet");
  Doc header = CleanDocument();
  header.lines.resize(static_cast<size_t>(header.Index("</Ellenorzes>") + 1));
  CheckerTest::Run(header.Bytes(), Only({Check::NotNull}));
  EXPECT_EQ(checker.TagRules()[checker.RecordRuleIndex()].TagName, "Tet");
}

TEST_F(Run, GeneratedLookingDocumentInWindows1250WithLfBreaks) {
  Doc doc = CleanDocument();
  std::string bytes = doc.Cp1250Bytes();
  std::string lf;
  for (const char c : bytes)
    if (c != '\r') lf += c;
  EXPECT_TRUE(CheckerTest::Run(lf));
  EXPECT_EQ(checker.ErrorCount(), 0) << testing::PrintToString(Events());
  EXPECT_EQ(checker.Encoding(), "WINDOWS-1250");
}

// ---------------------------------------------------------------- hostile files

class Hostile : public CheckerTest {};

TEST_F(Hostile, EmptyFileAndOnlyTheDeclaration) {
  EXPECT_TRUE(CheckerTest::Run(""));
  EXPECT_EQ(checker.Outcome(), RunOutcome::DeclarationRejected);

  ui.Clear();
  EXPECT_TRUE(CheckerTest::Run("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  EXPECT_EQ(checker.Outcome(), RunOutcome::Completed);
  EXPECT_EQ(Errors(), (Lines{"Hiba - Hiányzó cimke: " + std::string(kRoot) + ". (1. sor)"}));
}

TEST_F(Hostile, OneHugeLine) {
  // A root line of the longest length a document line may have (1 MiB).
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + std::string(kRoot) + "<XMLAdatok>";
  std::string bytes = head + std::string((1u << 20) - (head.size() - head.find('\n') - 1), '<');
  EXPECT_TRUE(CheckerTest::Run(bytes));
  EXPECT_EQ(checker.Outcome(), RunOutcome::Completed);
  // Seen are 4096 characters of it: the root line is not found whole.
  const Lines errors = Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[1], "Hiba - Hiányzó cimke: " + std::string(kRoot) + ". (2. sor)");
  EXPECT_EQ(errors[0].substr(0, 30), "Hiba - Az Adatexport XML-ben a");

  // Longer lines (20 MB on the root line; 20 MB without a declaration or a
  // break) stop the run with the error every reader of documents gives.
  for (const auto& [huge, line] : {std::pair{head + std::string(20u << 20, '<'), 2},
                                   std::pair{std::string(20u << 20, 'x'), 1}}) {
    try {
      CheckerTest::Run(huge);
      ADD_FAILURE() << "line " << line << ": the run did not stop";
    } catch (const varno::FileError& e) {
      EXPECT_EQ(Cp1250ToUtf8(e.what()), "A fájl " + std::to_string(line) +
                                            ". sora hosszabb 1048576 bájtnál, a fájl nem olvasható be: " + path);
    }
    EXPECT_EQ(checker.Outcome(), RunOutcome::Stopped);
  }
}

TEST_F(Hostile, BinaryFiles) {
  std::mt19937 random(99);
  for (int round = 0; round < 4; ++round) {
    std::string bytes(1u << 20, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    if (round % 2) bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + std::string(kRoot) + "\n" + bytes;
    try {
      CheckerTest::Run(bytes);
    } catch (const varno::Error&) {
      // A key that is not an integer may stop the run: a clear error, not a crash.
    }
    EXPECT_NE(checker.Outcome(), RunOutcome::NotRun);
  }
}

TEST_F(Hostile, HundredThousandNestedOrRepeatedTags) {
  // Nested: a record opened again and again, never closed.
  Doc doc = CleanDocument();
  const int at = doc.Index("<Naplo>");
  doc.lines.insert(doc.lines.begin() + at, 100000, "<Naplo>");
  EXPECT_TRUE(CheckerTest::Run(doc.Bytes()));
  EXPECT_EQ(checker.ErrorCount(), 1);  // the tag check stops at the second <Naplo>

  // Repeated: a hundred thousand journal records with the same key.
  doc = CleanDocument();
  const int first = doc.Index("<Naplo>");
  std::vector<std::string> repeated;
  for (int i = 0; i < 100000; ++i) repeated.insert(repeated.end(), doc.lines.begin() + first, doc.lines.begin() + first + 4);
  doc.lines.insert(doc.lines.begin() + first, repeated.begin(), repeated.end());
  EXPECT_TRUE(CheckerTest::Run(doc.Bytes()));
  // Every repeat of journal key 1, and the journal control number.
  EXPECT_EQ(checker.ErrorCount(), 100000 + 1);
  EXPECT_EQ(Errors().back(), "Hiba - A következő ellenőrző szám nem valós: <Naplok> (" +
                                 std::to_string(doc.Number("<Naplok>1</Naplok>")) +
                                 ". sor):  ellenőrző szám: 1, valós rekordszám: 100001");
}

TEST_F(Hostile, InvalidUtf8Everywhere) {
  Doc doc = CleanDocument();
  for (std::string& line : doc.lines)
    if (line.find("<Nev>") != std::string::npos) line.insert(line.find('>') + 1, "\xFF\xFE\xC3");
  EXPECT_TRUE(CheckerTest::Run(doc.Bytes()));
  EXPECT_EQ(checker.ErrorCount(), 0);  // the names decode to nothing and count 0
}

}  // namespace

namespace {

TEST(TagCheckWarning, ShownWhenLaterChecksRunWithoutTheTagCheck) {
  const std::pair<CheckSet, bool> cases[] = {
      {CheckSet::All(), false},
      {Only({Check::NotNull}), true},
      {Only({Check::FK, Check::Structure}), true},
      {Only({Check::Structure, Check::Control}), false},  // these two do not count
      {Only({Check::Tags, Check::PK}), false},
      {CheckSet(), false},
  };
  for (const auto& [checks, shown] : cases) EXPECT_EQ(NeedsTagCheckWarning(checks), shown);
  CheckSet all = CheckSet::All();
  all.Set(Check::Tags, false);
  EXPECT_TRUE(NeedsTagCheckWarning(all));
}

TEST(CheckList, NamesOfTheCommandLine) {
  CheckSet checks;
  std::string bad;
  ASSERT_TRUE(ParseCheckList("structure,tags,notnull,format,maxlength,pk,fk,control", checks, bad));
  EXPECT_EQ(checks.Count(), 8);
  ASSERT_TRUE(ParseCheckList("fk,pk", checks, bad));
  EXPECT_TRUE(checks.Has(Check::FK) && checks.Has(Check::PK) && checks.Count() == 2);
  EXPECT_FALSE(ParseCheckList("pk,,fk", checks, bad));
  EXPECT_EQ(bad, "");
  EXPECT_FALSE(ParseCheckList("PK", checks, bad));
  EXPECT_EQ(bad, "PK");
}

}  // namespace
