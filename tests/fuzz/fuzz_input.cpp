/*
 * Turns one fuzz input into files: the bytes before the first mark become the main document, those
 * after each mark the next numbered data file. The paths lie in one folder that lives as long as
 * the process, so each input overwrites the files of the one before.
 */
#include "fuzz_input.h"

#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "testsupport/temp_dir.h"

namespace varno::fuzz {

namespace {

// One folder per process, removed when the process ends normally.
const test::TempDir& Folder() {
  static const test::TempDir folder("varnofuzz");
  return folder;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

std::string WriteInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view mark(kDataFileMark);
  const std::string main = OutputPath("m.xml");
  int files = 0;
  size_t at = rest.find(mark);
  WriteFile(main, rest.substr(0, at));
  while (at != std::string_view::npos) {
    rest.remove_prefix(at + mark.size());
    ++files;
    // After the last allowed file no further mark is looked for: at becomes npos, substr takes the
    // whole rest and the loop ends.
    at = files < kMaxDataFiles ? rest.find(mark) : std::string_view::npos;
    WriteFile(OutputPath("adat" + std::to_string(files) + ".xml"), rest.substr(0, at));
  }
  for (int i = files + 1; i <= kMaxDataFiles; ++i) std::remove(OutputPath("adat" + std::to_string(i) + ".xml").c_str());
  return main;
}

std::string OutputPath(const std::string& name) { return Folder() / name; }

bool QuietUserInterface::Message(MessageKind, const std::string&, const std::string&) {
  ++messages;
  return false;
}

}  // namespace varno::fuzz
