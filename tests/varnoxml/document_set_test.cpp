#include "varnoxml/document_set.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "common/feedback.h"
#include "testsupport/recording_ui.h"
#include "testsupport/temp_dir.h"

using namespace varno;
using namespace varno::test;
using namespace std::chrono_literals;

namespace {

std::string Sample(const char* name) { return std::string(VARNO_SOURCE_DIR) + "/samples/" + name; }

std::vector<std::string> Paths(const DocumentSet& set) {
  std::vector<std::string> paths;
  for (const BatchDocument& d : set.Documents) paths.push_back(d.Path);
  return paths;
}

TEST(DocumentSet, FoldersNamesAndDataFiles) {
  TempDir dir;
  std::filesystem::create_directories(dir / "be/al");
  for (const char* name : {"minta_1011.xml", "minta_2000.xml", "minta_2000_adat1.xml", "minta_2000_adat2.xml"})
    std::filesystem::copy_file(Sample(name), dir / (std::string("be/") + name));
  std::filesystem::copy_file(Sample("minta_1000.xml"), dir / "be/NAGY.XML");
  std::filesystem::copy_file(Sample("minta_1000.xml"), dir / "be/al/belso.xml");
  dir.Write("be/jegyzet.txt", "nem dokumentum\n");
  ASSERT_EQ(::symlink((dir / "be/minta_1011.xml").c_str(), (dir / "masik_nev.xml").c_str()), 0);
  std::filesystem::copy_file(Sample("minta_2000_adat1.xml"), dir / "magaban_adat.xml");

  RecordingUserInterface ui;
  Feedback fb(ui, 0ms);
  const DocumentSet set = CollectDocuments(
      {dir / "be", dir / "masik_nev.xml", dir / "be/minta_2000.xml", dir / "nincs.xml", dir / "magaban_adat.xml"}, fb);
  // The folder's *.xml by name (not its subfolder's); a file named again, or by
  // another name, once; a missing one is kept for its run to report; a data file
  // whose main document is not among them runs alone.
  EXPECT_EQ(Paths(set), (std::vector<std::string>{dir / "be/NAGY.XML", dir / "be/minta_1011.xml",
                                                 dir / "be/minta_2000.xml", dir / "nincs.xml",
                                                 dir / "magaban_adat.xml"}));
  EXPECT_EQ(set.DataFiles, (std::vector<std::string>{dir / "be/minta_2000_adat1.xml", dir / "be/minta_2000_adat2.xml"}));
  // The headers for the summary; none for what does not begin like a document.
  ASSERT_TRUE(set.Documents[2].Header);
  EXPECT_EQ(set.Documents[2].Header->XMLAdatokRec.Verzio, "2.0.0.0");
  EXPECT_EQ(set.Documents[0].Header->XMLAdatokRec.Verzio, "1.0.0.0");
  EXPECT_FALSE(set.Documents[3].Header);
  EXPECT_FALSE(set.Documents[4].Header);
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
