// `varno check`: output, findings file and exit codes, by running the program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "testsupport/temp_dir.h"
#include "testsupport/test_document.h"

namespace {

struct Result {
  int code;
  std::string out, err;
};

class CheckCommand : public ::testing::Test {
 protected:
  varno::test::TempDir dir;

  std::string Write(const std::string& name, const std::string& bytes) { return dir.Write(name, bytes); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  Result Varno(const std::string& args) {
    const std::string cmd =
        std::string(VARNO_PROGRAM) + " " + args + " >'" + (dir / "out") + "' 2>'" + (dir / "err") + "'";
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(dir / "out"), Read(dir / "err")};
  }
  // The clean document with its item control number (line 52) written as
  // `control`; the document has three items.
  static std::string Document(const std::string& control = "3") {
    varno::testdoc::Doc d = varno::testdoc::CleanDocument();
    d.Set("<FkTetelek>3</FkTetelek>", "<FkTetelek>" + control + "</FkTetelek>");
    return d.Bytes();
  }
};

TEST_F(CheckCommand, EventListOnStdoutAndTheTotalLastOnStderr) {
  const std::string file = Write("a.xml", Document());
  Result r = Varno("check '" + file + "' --checks control");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Info - Ellenőrzött fájl: " + file + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nInfo - A megadott ellenőrző számok ellenőrzése\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Egyedi XML"), std::string::npos);
  EXPECT_EQ(r.out.find('\r'), std::string::npos);
  EXPECT_EQ(r.err, "0 hiba\n");

  Write("b.xml", Document("2"));
  r = Varno("check '" + (dir / "b.xml") + "' --checks=control,structure");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("Hiba - A következő ellenőrző szám nem valós: <FkTetelek> (52. sor):  ellenőrző szám: 2, "
                       "valós rekordszám: 3\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Info - Egyedi XML struktúra ellenőrzése"), std::string::npos);
  EXPECT_EQ(r.err, "1 hiba\n");
}

TEST_F(CheckCommand, FindingsFileInsteadOfStdout) {
  Write("b.xml", Document("2"));
  const Result r = Varno("check '" + (dir / "b.xml") + "' --checks control -o '" + (dir / "f.txt") + "'");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  const std::string findings = Read(dir / "f.txt");
  EXPECT_EQ(findings.rfind("Info - Ellen\xF5rz\xF5 program verzi\xF3sz\xE1ma: ", 0), 0u);  // Windows-1250
  EXPECT_EQ(findings.substr(findings.size() - 2), "\r\n");
  EXPECT_NE(findings.find("\r\n\r\nInfo - A beolvasott f\xE1jl 1 hib\xE1t tartalmaz.\r\n"), std::string::npos);
  EXPECT_EQ(findings.find("\n\n"), std::string::npos);  // every break is CR LF
}

TEST_F(CheckCommand, CouldNotBeChecked) {
  // Missing file.
  Result r = Varno("check '" + (dir / "nincs.xml") + "'");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("A megadott elérési útvonalon nem található a megadott fájl."), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  // Declaration rejected: its message, nothing else.
  Write("d.xml", "<Adatok>\r\n");
  r = Varno("check '" + (dir / "d.xml") + "'");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("A fájl nem tartalmazza az xml definiciót (<?xml) az értelmező számára.\nEzért a fájl "
                       "ellenőrzése nem lehetséges!"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "");
  // A control number that is not an integer stops the run: the lines so far,
  // then the cause.
  Write("e.xml", Document("sok"));
  r = Varno("check '" + (dir / "e.xml") + "' --checks control");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("Info - A megadott ellenőrző számok ellenőrzése\n"), std::string::npos);
  EXPECT_EQ(r.out.find("befejezésének"), std::string::npos);
  EXPECT_NE(r.err.find("'sok'"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("52. sor"), std::string::npos) << r.err;
  // Usage errors.
  EXPECT_EQ(Varno("check").code, 2);
  EXPECT_EQ(Varno("check '" + (dir / "e.xml") + "' --checks keys").code, 2);
  EXPECT_EQ(Varno("check '" + (dir / "e.xml") + "' --checks ''").code, 2);
  EXPECT_EQ(Varno("check '" + (dir / "e.xml") + "' --bogus").code, 2);
}

// A findings file that cannot be written: the cause in Hungarian, no file left
// behind, and the events are not printed instead.
TEST_F(CheckCommand, FindingsFileWriteErrorsAreHungarian) {
  Write("b.xml", Document("2"));
  struct Case {
    const char* name;
    std::string limit;  // shell commands run before the program, in its subshell
    std::string output;
    std::string reason;
  } cases[] = {
      {"missing folder", "", dir / "nincs/f.txt", "a mappa nem létezik"},
      {"a device", "", "/dev/full", "nem közönséges fájl"},
      // The file size limit makes every write to a file fail, as a full disk does.
      {"writes fail", "ulimit -f 0; trap '' XFSZ; ", dir / "f.txt", "a fájl túl nagy"},
  };
  for (const Case& c : cases) {
    // Both outputs through a pipe (a file would be under the limit too); the
    // exit code is written by the outer shell.
    const std::string cmd = "{ (" + c.limit + "exec " + VARNO_PROGRAM + " check '" + (dir / "b.xml") +
                            "' --checks control -o '" + c.output + "'); echo $? >'" + (dir / "code") +
                            "'; } 2>&1 | cat >'" + (dir / "err") + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << c.name;
    EXPECT_EQ(Read(dir / "code"), "2\n") << c.name;
    EXPECT_EQ(Read(dir / "err"), "Hiba: A fájl mentése nem sikerült: " + c.output + " (" + c.reason + ")\n") << c.name;
  }
  // Nothing half-written is left in the folder.
  EXPECT_EQ(
      std::system(("test -z \"$(ls -A '" + dir.path() + "' | grep -v -x -e b.xml -e code -e err)\"").c_str()), 0);
}

}  // namespace
