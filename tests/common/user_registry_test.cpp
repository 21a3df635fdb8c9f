// The settings file of the current user's registry values: what it keeps, and
// what it passes over.
#include "common/user_registry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "testsupport/temp_dir.h"

using namespace varno;
using varno::test::TempDir;

namespace {

const std::string kFileBlockKey = "SOFTWARE\\Microsoft\\Office\\14.0\\Excel\\Security\\FileBlock";

// A path that cannot be opened yields an empty string, because the iterator of a failed stream
// already equals the end iterator. Binary mode keeps the comparison byte for byte.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the bytes are on file before the
// next line of a test opens it.
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(UserRegistryFile, KeepsOtherContentAndIgnoresLetterCase) {
  TempDir dir;
  const std::string path = dir / "registry.ini";
  // Both sections hold the same value name, 7 in one and hexadecimal A in the other, so a lookup
  // that mixed up the sections would show.
  Write(path,
        "; mine\n[Other\\Key]\n\"XL2Worksheets\"=dword:00000007\nfoo=bar\n"
        "[software\\microsoft\\office\\14.0\\excel\\security\\fileblock]\n\"xl2worksheets\"=dword:0000000A\n");
  UserRegistryFile reg(path);
  const std::string key = kFileBlockKey;
  EXPECT_TRUE(reg.OpenKey(key));
  EXPECT_EQ(reg.ReadInteger(key, "XL2Worksheets"), 10u);
  // The write replaces the line in place: the section header keeps its lower case, while the value
  // name takes the caller's spelling.
  EXPECT_TRUE(reg.WriteInteger(key, "XL2Worksheets", 0));
  // A missing section is added at the end; the largest 32-bit value comes out as ffffffff.
  EXPECT_TRUE(reg.WriteInteger("New\\Key", "V", 0xFFFFFFFFu));
  EXPECT_EQ(ReadAll(path),
            "; mine\n[Other\\Key]\n\"XL2Worksheets\"=dword:00000007\nfoo=bar\n"
            "[software\\microsoft\\office\\14.0\\excel\\security\\fileblock]\n"
            "\"XL2Worksheets\"=dword:00000000\n[New\\Key]\n\"V\"=dword:ffffffff\n");
  EXPECT_EQ(reg.ReadInteger("Other\\Key", "XL2Worksheets"), 7u);
  EXPECT_EQ(reg.ReadInteger("Other\\Key", "foo"), std::nullopt) << "not an integer";
  EXPECT_EQ(reg.ReadInteger("Missing", "V"), std::nullopt);
}

// A registry file that is no regular file of at most 1 MiB is neither read nor
// written: no wait for a FIFO's writer, no device turned into a file, no huge
// file read or cut down; one note says so.
TEST(UserRegistryFile, PassesOverWhatIsNoSmallRegularFile) {
  TempDir dir;
  const std::string key = kFileBlockKey;
  // 2 << 20 is 2097152, so with the newline the file has 2097153 bytes, well over the limit of
  // 1048576.
  const std::string big = std::string(2 << 20, ';') + "\n";
  const struct {
    const char* name;
    // A failed ASSERT inside one of these lambdas leaves only the lambda; the loop below still
    // goes on.
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"link to a device", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/null", p.c_str()), 0); }},
      {"2 MB file", [&](const std::string& p) { Write(p, big); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / (std::string(c.name) + ".ini");
    c.make(path);
    // Fresh for each case, so the three refused calls below must share a single note.
    std::vector<std::string> notes;
    UserRegistryFile reg(path, [&](const std::string& text) { notes.push_back(text); });
    EXPECT_EQ(reg.ReadInteger(key, "XL2Worksheets"), std::nullopt);
    EXPECT_FALSE(reg.OpenKey(key));
    EXPECT_FALSE(reg.WriteInteger(key, "XL2Worksheets", 0));
    ASSERT_EQ(notes.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(notes[0].rfind(W("A beállításfájl kimarad, az alapbeállítások érvényesek: ") + path + " (", 0), 0u)
        << notes[0];
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Only the regular file is read back: opening the FIFO for reading would wait for a writer.
    if (std::string(c.name) == "2 MB file")
      EXPECT_EQ(ReadAll(path), big);
    else
      EXPECT_FALSE(S_ISREG(st.st_mode)) << "still what it was";
  }
  struct stat null {};
  ASSERT_EQ(::stat("/dev/null", &null), 0);
  EXPECT_TRUE(S_ISCHR(null.st_mode));
}

}  // namespace
