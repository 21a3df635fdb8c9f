// Which data file names stay inside their folder; the reasons of failed file
// operations.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/codepage.h"
#include "common/file_errors.h"
#include "common/fileutil.h"
#include "common/terminal_ui.h"

using namespace varno;
using namespace std::string_literals;

TEST(FileUtil, PlainFileNames) {
  for (const std::string& name : {"adat.xml"s, "..adat"s, "a..b.xml"s, "\xE1rv\xEDz.xml"s, "C:adat.xml"s, ".rejtett"s})
    EXPECT_TRUE(IsPlainFileName(name)) << name;
  for (const std::string& name : {""s, "."s, ".."s, "../adat.xml"s, "/etc/passwd"s, "sub/adat.xml"s, "adat/"s,
                                  "a\0b.xml"s})
    EXPECT_FALSE(IsPlainFileName(name)) << name;
}

// A path (the file system's bytes) as shown text: Windows-1250, "?" for each
// letter the code page lacks, a path that is not UTF-8 byte for byte, and a
// control character as "\xNN", so that the path stays on its line.
TEST(FileUtil, ShownPath) {
  const struct {
    std::string path, shown;
  } cases[] = {
      {"/adat/minta.xml", "/adat/minta.xml"},
      {"/\u00C1rv\u00EDzt\u0171r\u0151/f\u0151k\u00F6nyv.xml"s, "/\xC1rv\xEDzt\xFBr\xF5/f\xF5k\xF6nyv.xml"s},
      {"/\u0414\u043E\u043A/a.xml"s, "/" + std::string(3, '?') + "/a.xml"},  // Cyrillic
      {"/\u8CC7\u6599/a.xml"s, "/" + std::string(2, '?') + "/a.xml"},          // CJK, three bytes each
      {"/\U0001F4C1/a.xml"s, "/?/a.xml"},                                       // four bytes
      {"/r\xE9gi/\xC1.xml"s, "/r\xE9gi/\xC1.xml"s},          // Latin-2 bytes, not UTF-8
      {"/a\nb\r.xml"s, "/a\\x0ab\\x0d.xml"s},
      {"/\x1b]0;x\x07\x7f.xml"s, "/\\x1b]0;x\\x07\\x7f.xml"s},
      {"/r\xE9gi\n.xml"s, "/r\xE9gi\\x0a.xml"s},  // not UTF-8 either
  };
  for (const auto& c : cases) EXPECT_EQ(ShownPath(c.path), c.shown) << c.path;
  // A data file's name in a document (Windows-1250) as a file name.
  EXPECT_EQ(FileNameFromText("\xE1rv\xEDz.xml"), "\u00E1rv\u00EDz.xml");
}

// Reasons in brackets after a path: the direction decides the wording, and no
// errno ever shows the system's English text.
TEST(FileErrors, ReasonsAreHungarianForEveryErrno) {
  EXPECT_EQ(Cp1250ToUtf8(ReadErrorReason(ENOENT)), "a fájl nem létezik");
  EXPECT_EQ(Cp1250ToUtf8(FileErrorReason(ENOENT)), "a mappa nem létezik");
  EXPECT_EQ(Cp1250ToUtf8(ReadErrorReason(EACCES)), "nincs olvasási jog");
  EXPECT_EQ(Cp1250ToUtf8(FileErrorReason(EACCES)), "nincs írási jog");
  EXPECT_EQ(Cp1250ToUtf8(ReadErrorReason(EIO)), "olvasási hiba");
  EXPECT_EQ(Cp1250ToUtf8(FileErrorReason(ENOSPC)), "nincs elég hely a lemezen");
  EXPECT_EQ(Cp1250ToUtf8(ReadErrorReason(ENOTDIR)), "az útvonal egyik tagja nem mappa");
  // A rare errno: the system's Hungarian text where it has one, else our wording.
  const std::string rare = Cp1250ToUtf8(ReadErrorReason(EHWPOISON));
  EXPECT_TRUE(rare == "rendszerhiba, kódja: " + std::to_string(EHWPOISON) || rare != std::strerror(EHWPOISON)) << rare;
  for (int e = 1; e < 140; ++e) {
    for (const std::string& reason : {ReadErrorReason(e), FileErrorReason(e)}) {
      EXPECT_FALSE(reason.empty()) << e;
      EXPECT_NE(reason, std::strerror(e)) << e;
    }
  }
}

// Paths as they come typed, pasted from a file manager or dropped: blanks,
// quotes and file:// URIs.
TEST(FileUtil, PathFromUserText) {
  const struct {
    std::string text, path;
  } cases[] = {
      {"/adat/minta.xml", "/adat/minta.xml"},
      {"  /adat/minta.xml \t\r\n", "/adat/minta.xml"},
      {"\"/adat/a b.xml\"", "/adat/a b.xml"},
      {" ' /adat/minta.xml ' ", "/adat/minta.xml"},
      {"\"/adat/minta.xml", "\"/adat/minta.xml"},  // an unpaired quote is part of the name
      {"\"", "\""},
      {"file:///adat/minta.xml", "/adat/minta.xml"},
      {"FILE://localhost/adat/minta.xml", "/adat/minta.xml"},
      {"\"file:///adat/a%20b%25.xml\"", "/adat/a b%.xml"},
      {"file:///%C3%A1rv%C3%ADz/f%C5%91k%C3%B6nyv.xml", "/\u00E1rv\u00EDz/f\u0151k\u00F6nyv.xml"},
      {"file:///adat/a%2.xml", "/adat/a%2.xml"},  // not an escape: kept
      {"file:///adat/a.xml?x=1#y", "/adat/a.xml"},
      {"file://server/adat/a.xml", "file://server/adat/a.xml"},  // another host: left as it is
      {"file:///adat/a%00.xml", "file:///adat/a%00.xml"},          // a NUL is never a path
      {"file://", "file://"},
      {"relativ.xml", "relativ.xml"},
      {"   ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PathFromUserText(c.text), c.path) << c.text;
}

// What a terminal is given of a document's values and paths: control characters
// (C0, DEL, C1, also a lone byte 80..9F) as "\\xNN"; letters of every script, and
// tab and line feed where lines belong, as they are.
TEST(TerminalText, ControlCharactersEscaped) {
  const struct {
    std::string text, multiLine, oneLine;
  } cases[] = {
      {"\x1b]0;cím\x07", "\\x1b]0;cím\\x07", "\\x1b]0;cím\\x07"},
      {"a\tb\nc\rd", "a\tb\nc\\x0dd", "a\\x09b\\x0ac\\x0dd"},
      {"\x7f\u009b2J\u0085", "\\x7f\\x9b2J\\x85", "\\x7f\\x9b2J\\x85"},
      {"\x9b" "2J \xe9", "\\x9b" "2J \xe9", "\\x9b" "2J \xe9"},  // not UTF-8: byte for byte, but for C1
      {"Árvíztűrő tükörfúrógép ŐŰ €", "Árvíztűrő tükörfúrógép ŐŰ €", "Árvíztűrő tükörfúrógép ŐŰ €"},
      {"Документы/資料/\U0001F4C1", "Документы/資料/\U0001F4C1", "Документы/資料/\U0001F4C1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeControls(c.text), c.multiLine) << c.text;
    EXPECT_EQ(EscapeControls(c.text, false), c.oneLine) << c.text;
  }
}
