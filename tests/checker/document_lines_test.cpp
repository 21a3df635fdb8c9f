#include "checker/document_lines.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <random>

#include "common/codepage.h"
#include "common/errors.h"
#include "common/feedback.h"
#include "testsupport/recording_ui.h"
#include "testsupport/temp_dir.h"

using varno::checker::DocumentLines;
using varno::test::TempDir;

namespace {

std::vector<std::string> Split(std::string_view bytes) {
  DocumentLines lines;
  lines.Assign(bytes);
  std::vector<std::string> out;
  for (int i = 0; i < lines.Count(); ++i) out.emplace_back(lines[i]);
  return out;
}

// The line rules written out plainly, to compare the fast splitter with.
std::vector<std::string> ReferenceSplit(std::string_view bytes) {
  std::vector<std::string> out;
  std::string current;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      out.push_back(current.substr(0, DocumentLines::kMaxLineLength));
      current.clear();
    } else {
      current += bytes[i];
    }
  }
  if (!current.empty()) out.push_back(current.substr(0, DocumentLines::kMaxLineLength));
  return out;
}

using Lines = std::vector<std::string>;

TEST(DocumentLines, LineBreaksAndTheLastBreak) {
  const std::pair<const char*, Lines> cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r", {"a"}},
      {"\n", {""}},
      {"a\n\n", {"a", ""}},           // only a single final break is dropped
      {"a\r\n\r\n\r\n", {"a", "", ""}},
      {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"a\r\r\nb", {"a", "", "b"}},     // CR alone, then CR LF
      {"a\n\rb", {"a", "", "b"}},       // LF then CR: two breaks
      {"\tx \r\n", {"\tx "}},           // blanks and tabs are kept
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(Split(bytes), expected) << testing::PrintToString(bytes);
}

TEST(DocumentLines, ReadingOutsideGivesEmptyAndLongLinesAreCut) {
  DocumentLines lines;
  lines.Assign(std::string(5000, 'x') + "\r\nvege");
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines[0], std::string(4096, 'x'));
  EXPECT_EQ(lines[1], "vege");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[-1], "");
  EXPECT_EQ(lines[1000000], "");
}

TEST(DocumentLines, FastSplitterAgreesWithTheRulesOnRandomBreaks) {
  // Breaks at every position relative to the 16-byte blocks the splitter reads.
  std::mt19937 random(12345);
  const char alphabet[] = {'a', 'b', '\r', '\n', ' '};
  for (int round = 0; round < 400; ++round) {
    std::string bytes(static_cast<size_t>(random() % 90), ' ');
    for (char& c : bytes) c = alphabet[random() % 5];
    ASSERT_EQ(Split(bytes), ReferenceSplit(bytes)) << testing::PrintToString(bytes);
  }
}

TEST(DocumentLines, BigFilesAreSplitInSlicesWithEventsBetween) {
  // A big file is split a few megabytes at a time: breaks on either side of a
  // slice's end (a CR LF pair across it, a CR alone as its last byte) are read
  // as anywhere else, and the windows get their events in between.
  constexpr size_t kSlice = size_t{1} << 22;
  std::string bytes;
  while (bytes.size() < 2 * kSlice + 100) bytes += "<Tet>  </Tet>\n";
  bytes[kSlice - 1] = '\r';
  bytes[kSlice] = '\n';
  bytes[2 * kSlice - 1] = '\r';
  bytes[2 * kSlice] = 'y';
  EXPECT_EQ(Split(bytes), ReferenceSplit(bytes));

  // Loaded from a file with a feedback: the events go through between the
  // slices, and a cancel there leaves no lines behind.
  const TempDir dir;
  const std::string path = dir.Write("slices.txt", bytes);
  varno::RecordingUserInterface ui;
  varno::Feedback fb(ui, std::chrono::milliseconds(0));
  DocumentLines lines;
  lines.Load(path, &fb);
  EXPECT_EQ(lines.Count(), static_cast<int>(ReferenceSplit(bytes).size()));
  EXPECT_GE(ui.eventPasses, 2);
  for (int n : {0, ui.cancelChecks - 1}) {
    ui.cancelAfterChecks = n;
    ui.cancelChecks = 0;
    EXPECT_THROW(lines.Load(path, &fb), varno::Cancelled);
    EXPECT_EQ(lines.Count(), 0);
    EXPECT_EQ(lines[0], "");
  }
}

TEST(DocumentLines, LoadsFilesAndNamesTheFileItCannotRead) {
  const TempDir dir;
  const std::string path = dir.Write("lines.txt", "<?xml?>\r\n\xE1rv\xEDz\r\n");
  DocumentLines lines;
  lines.Load(path);
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines[1], "\xE1rv\xEDz");  // bytes as in the file
  EXPECT_EQ(lines.Size(), 16u);
  const auto generation = lines.Generation();
  lines.Load(path);
  EXPECT_NE(lines.Generation(), generation);
  std::remove(path.c_str());

  try {
    lines.Load(path);
    FAIL() << "no error for a missing file";
  } catch (const varno::FileError& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  EXPECT_THROW(lines.Load(dir.path()), varno::FileError);  // a folder
}

// Documents whose lines stress the reading in slices: breaks of every kind on
// either side of every slice end, lines around the lengths where a line is
// noted apart (255 bytes) and where only its start is kept (4096 characters and
// the padding), a long line at the very end with and without a break.
std::vector<std::string> SliceDocuments() {
  std::vector<std::string> docs;
  std::mt19937 random(99);
  const char alphabet[] = {'a', 'b', '\r', '\n', ' '};
  for (int round = 0; round < 40; ++round) {
    std::string bytes(static_cast<size_t>(random() % 200), ' ');
    for (char& c : bytes) c = alphabet[random() % 5];
    docs.push_back(bytes);
  }
  const size_t keep = DocumentLines::kMaxLineLength + 64;
  for (const char* eol : {"\n", "\r\n", "\r"}) {
    std::string bytes;
    for (const size_t n : {size_t{253}, size_t{254}, size_t{255}, size_t{256}, size_t{4095}, size_t{4096},
                           size_t{4097}, keep - 1, keep, keep + 1, keep + 2, size_t{30000}})
      bytes += std::string(n, 'x') + "<" + eol + "y" + eol;
    docs.push_back(bytes);
    docs.push_back(bytes + std::string(20000, 'z'));        // a long last line without a break
    docs.push_back(bytes + std::string(20000, 'z') + eol);  // and with one
  }
  return docs;
}

TEST(DocumentLines, SlicesAnywhereGiveTheSameLines) {
  // Sequential reading, and the one-line look-ahead of the walks: after line i
  // + 1 has been read, line i is still readable.
  for (const size_t slice : {size_t{1}, size_t{2}, size_t{3}, size_t{16}, size_t{17}, size_t{4200},
                             DocumentLines::kDefaultSliceSize}) {
    for (const std::string& bytes : SliceDocuments()) {
      DocumentLines lines;
      lines.SetSliceSize(slice);
      lines.Assign(bytes);
      const std::vector<std::string> expected = ReferenceSplit(bytes);
      ASSERT_EQ(lines.Count(), static_cast<int>(expected.size())) << slice << testing::PrintToString(bytes);
      for (int i = 0; i < lines.Count(); ++i) {
        const std::string_view line = lines[i];
        const std::string_view next = lines[i + 1];
        ASSERT_EQ(line, expected[static_cast<size_t>(i)]) << "slice " << slice << ", line " << i;
        if (i + 1 < lines.Count()) {
          ASSERT_EQ(next, expected[static_cast<size_t>(i) + 1]) << slice;
        }
      }
      // Going back reads from the top again.
      if (lines.Count() > 2) {
        ASSERT_EQ(lines[lines.Count() - 1], expected.back());
        ASSERT_EQ(lines[1], expected[1]) << slice;
      }
    }
  }
}

TEST(DocumentLines, LinesFarAheadOrBehindAreReadFromTheirPlace) {
  // Lines read in any order, each with the one after it: a jump goes straight
  // to the line's place in the file, found from the lengths of the lines
  // before it (blocks of 65536 lines, long lines noted apart).
  std::mt19937 random(5);
  std::string bytes;
  const char* const eols[] = {"\n", "\r\n", "\r"};
  for (int i = 0; i < 140000; ++i) {
    const size_t length = i % 9973 == 0 ? 6000 : i % 997 == 0 ? 300 : random() % 12;
    bytes += std::string(length, static_cast<char>('a' + i % 26)) + eols[random() % 3];
  }
  const std::vector<std::string> expected = ReferenceSplit(bytes);
  for (const size_t slice : {size_t{5}, size_t{4200}, DocumentLines::kDefaultSliceSize}) {
    DocumentLines lines;
    lines.SetSliceSize(slice);
    lines.Assign(bytes);
    ASSERT_EQ(lines.Count(), static_cast<int>(expected.size()));
    for (int k = 0; k < 3000; ++k) {
      const int i = static_cast<int>(random() % (expected.size() - 1));
      const std::string_view line = lines[i];
      ASSERT_EQ(lines[i + 1], expected[static_cast<size_t>(i) + 1]) << "slice " << slice << ", line " << i + 1;
      ASSERT_EQ(line, expected[static_cast<size_t>(i)]) << "slice " << slice << ", line " << i;
    }
  }
}

TEST(DocumentLines, ALineLongerThanTheLimitEndsTheCount) {
  // A line of the longest length counts with any break, also when its break
  // is split by a slice end; one byte more ends the count naming its line (a
  // last line without a break too), and no lines are left behind.
  constexpr size_t kMax = varno::kMaxDocumentLineLength;
  const std::string longest(kMax, 'x');
  const std::string tooLong(kMax + 1, 'x');
  struct Case {
    std::string bytes;
    int tooLongLine;  // 0: counts
  };
  std::vector<Case> cases;
  for (const char* eol : {"\n", "\r\n", "\r"}) {
    cases.push_back({"<a>" + std::string(eol) + longest + eol + "<b>" + eol, 0});
    cases.push_back({"<a>" + std::string(eol) + tooLong + eol + "<b>" + eol, 2});
  }
  cases.push_back({"<a>\n" + longest, 0});
  cases.push_back({"<a>\n<b>\r\n" + tooLong, 3});
  cases.push_back({tooLong + std::string(3 * kMax, 'y'), 1});
  // (With CR LF, slices of kMax + 6 and kMax + 7 bytes end between the CR and
  // the LF of the longest line and of the one a byte longer.)
  for (const size_t slice : {DocumentLines::kDefaultSliceSize, size_t{1000}, kMax + 6, kMax + 7}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "slice " << slice << ", " << c.bytes.size() << " bytes, line "
                                      << c.tooLongLine);
      DocumentLines lines;
      lines.SetSliceSize(slice);
      if (c.tooLongLine == 0) {
        lines.Assign(c.bytes);
        const std::vector<std::string> expected = ReferenceSplit(c.bytes);
        ASSERT_EQ(lines.Count(), static_cast<int>(expected.size()));
        for (int i = 0; i < lines.Count(); ++i) EXPECT_EQ(lines[i], expected[static_cast<size_t>(i)]);
        continue;
      }
      try {
        lines.Assign(c.bytes);
        ADD_FAILURE() << "no error";
      } catch (const varno::FileError& e) {
        EXPECT_EQ(varno::Cp1250ToUtf8(e.what()), "A fájl " + std::to_string(c.tooLongLine) +
                                                     ". sora hosszabb 1048576 bájtnál, a fájl nem olvasható be: ");
      }
      EXPECT_EQ(lines.Count(), 0);
    }
  }
}

TEST(DocumentLines, OnlyRegularFilesAreRead) {
  // A FIFO, a device and a folder are refused before anything is read from
  // them (opening the FIFO does not wait for a writer).
  const TempDir dir;
  const std::string fifo = dir / "cso";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = dir.path();
  const std::pair<std::string, std::string> cases[] = {
      {fifo, "A megadott útvonal nem közönséges fájlt jelöl (hanem eszközt vagy csővezetéket), ezért nem "
             "olvasható be: " + fifo},
      {"/dev/zero", "A megadott útvonal nem közönséges fájlt jelöl (hanem eszközt vagy csővezetéket), ezért nem "
                    "olvasható be: /dev/zero"},
      {folder, "A megadott útvonal egy mappát jelöl, nem fájlt: " + folder},
  };
  for (const auto& [path, message] : cases) {
    DocumentLines lines;
    try {
      lines.Load(path);
      ADD_FAILURE() << path << ": no error";
    } catch (const varno::FileError& e) {
      EXPECT_EQ(varno::Cp1250ToUtf8(e.what()), message);
    }
    EXPECT_EQ(lines.Count(), 0);
  }
}

TEST(DocumentLines, AFileThatChangesWhileItIsReadStopsTheReading) {
  // The lines are read from the file on every pass: a file truncated, grown or
  // rewritten since it was counted gives an error naming it, never lines of
  // another file (and never a crash).
  const TempDir dir;
  const std::string path = dir / "changing.txt";
  std::string bytes;
  for (int i = 0; i < 2000; ++i) bytes += "<Sor>" + std::to_string(i) + "</Sor>\r\n";
  auto write = [&](const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
  };
  auto later = [&] {  // a modification time other than the one counted
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    const struct timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + 5, st.st_mtim.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  std::string same = bytes;
  same[100] = '9';
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"truncated", [&] { ::truncate(path.c_str(), 5000); }},
      {"emptied", [&] { write(""); }},
      {"grown", [&] { write(bytes + "<Sor>uj</Sor>\r\n"); }},
      {"rewritten", [&] { write(same); later(); }},
  };
  for (const auto& [name, change] : changes) {
    write(bytes);
    DocumentLines lines;
    lines.SetSliceSize(1000);
    lines.Load(path);
    ASSERT_EQ(lines.Count(), 2000);
    EXPECT_EQ(lines[10], "<Sor>10</Sor>");
    change();
    try {
      for (int i = 0; i < lines.Count(); ++i) (void)lines[i];
      ADD_FAILURE() << name << ": no error";
    } catch (const varno::FileError& e) {
      const std::string text = varno::Cp1250ToUtf8(e.what());
      EXPECT_NE(text.find("megváltozott"), std::string::npos) << name << ": " << text;
      EXPECT_NE(text.find(path), std::string::npos) << name << ": " << text;
    }
  }
}

}  // namespace
