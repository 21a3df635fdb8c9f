#include "checker/document_lines.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include <chrono>

#include "common/errors.h"
#include "common/feedback.h"
#include "common/recording_ui.h"

using varno::checker::DocumentLines;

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
  const std::string path = testing::TempDir() + "varno_slices_" + std::to_string(getpid()) + ".txt";
  {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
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
  std::remove(path.c_str());
}

TEST(DocumentLines, LoadsFilesAndNamesTheFileItCannotRead) {
  const std::string path = testing::TempDir() + "varno_lines_" + std::to_string(getpid()) + ".txt";
  {
    std::ofstream out(path, std::ios::binary);
    out << "<?xml?>\r\n\xE1rv\xEDz\r\n";
  }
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
  EXPECT_THROW(lines.Load(testing::TempDir()), varno::FileError);  // a folder
}

}  // namespace
