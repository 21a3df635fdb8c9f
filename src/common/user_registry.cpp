#include "common/user_registry.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "common/codepage.h"
#include "common/errors.h"
#include "common/fileutil.h"
#include "common/textutil.h"
#include "common/safe_file.h"

namespace varno {
namespace {

bool Save(const std::string& path, const std::vector<std::string>& lines) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  try {
    ReplacingFile file(path);
    FILE* f = file.Stream();
    for (const std::string& line : lines) {
      std::fwrite(line.data(), 1, line.size(), f);
      std::fputc('\n', f);
    }
    file.Commit();
    return true;
  } catch (const Error&) {
    return false;
  }
}

// (Built by appending: GCC 12 warns falsely about "literal" + std::string&&.)
std::string SectionLine(const std::string& key) {
  std::string line = "[";
  line += Cp1250ToUtf8(key);
  line += ']';
  return line;
}

std::string Quoted(const std::string& name) {
  std::string q = "\"";
  q += Cp1250ToUtf8(name);
  q += '"';
  return q;
}

// Index of the key's section line, or -1.
int FindSection(const std::vector<std::string>& lines, const std::string& key) {
  const std::string wanted = AsciiUpper(SectionLine(key));
  for (size_t i = 0; i < lines.size(); ++i) {
    if (AsciiUpper(TrimBlanks(lines[i])) == wanted) return static_cast<int>(i);
  }
  return -1;
}

// End of the section that starts at `section` (the next section line or the end).
size_t SectionEnd(const std::vector<std::string>& lines, int section) {
  size_t i = static_cast<size_t>(section) + 1;
  while (i < lines.size() && TrimBlanks(lines[i]).substr(0, 1) != "[") ++i;
  return i;
}

// The value's line in the section, or -1; `data` gets what follows the "=".
int FindValue(const std::vector<std::string>& lines, int section, const std::string& name, std::string* data) {
  const std::string wanted = AsciiUpper(Quoted(name));
  const size_t end = SectionEnd(lines, section);
  for (size_t i = static_cast<size_t>(section) + 1; i < end; ++i) {
    const std::string_view line = TrimBlanks(lines[i]);
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    if (AsciiUpper(TrimBlanks(line.substr(0, eq))) != wanted) continue;
    if (data) *data = std::string(TrimBlanks(line.substr(eq + 1)));
    return static_cast<int>(i);
  }
  return -1;
}

std::string ValueLine(const std::string& name, uint32_t value) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08x", value);
  return Quoted(name) + "=dword:" + hex;
}

}  // namespace

UserRegistryFile::UserRegistryFile(std::string path, NoteSink note) : path_(std::move(path)), note_(std::move(note)) {}

std::string UserRegistryFile::Path() const {
  if (!path_.empty()) return path_;
  return UserConfigFolder() + "/registry.ini";
}

// The file's lines; false when it exists but is not read (see ReadSettingsFile):
// then nothing is written to it either.
bool UserRegistryFile::Load(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  const SettingsFileRead read = ReadSettingsFile(path);
  if (read.outcome == SettingsFileRead::Outcome::Refused) {
    if (!warned_ && note_) note_(read.note);  // once: the window reads several values
    warned_ = true;
    return false;
  }
  std::string_view rest = read.bytes;
  while (!rest.empty()) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return true;
}

bool UserRegistryFile::OpenKey(const std::string& key) {
  const std::string path = Path();
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder, ec)) return false;
  std::vector<std::string> lines;
  if (!Load(path, lines)) return false;
  if (FindSection(lines, key) >= 0) {
    // Open for writing too: the file and its folder (the file is replaced) must be writable.
    return ::access(folder.c_str(), W_OK) == 0 && (::access(path.c_str(), F_OK) != 0 || ::access(path.c_str(), W_OK) == 0);
  }
  if (lines.empty()) lines.push_back("; Registry values of the current user, kept by varno");
  lines.push_back(SectionLine(key));
  return Save(path, lines);
}

std::optional<uint32_t> UserRegistryFile::ReadInteger(const std::string& key, const std::string& name) {
  std::vector<std::string> lines;
  if (!Load(Path(), lines)) return std::nullopt;
  const int section = FindSection(lines, key);
  if (section < 0) return std::nullopt;
  std::string data;
  if (FindValue(lines, section, name, &data) < 0) return std::nullopt;
  if (!StartsWithNoCase(data, "dword:") || data.size() != 14) return std::nullopt;
  uint32_t value = 0;
  for (char c : data.substr(6)) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

bool UserRegistryFile::WriteInteger(const std::string& key, const std::string& name, uint32_t value) {
  const std::string path = Path();
  std::vector<std::string> lines;
  if (!Load(path, lines)) return false;
  int section = FindSection(lines, key);
  if (section < 0) {
    lines.push_back(SectionLine(key));
    section = static_cast<int>(lines.size()) - 1;
  }
  const int at = FindValue(lines, section, name, nullptr);
  if (at >= 0) {
    lines[static_cast<size_t>(at)] = ValueLine(name, value);
  } else {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(lines, section)), ValueLine(name, value));
  }
  return Save(path, lines);
}

}  // namespace varno
