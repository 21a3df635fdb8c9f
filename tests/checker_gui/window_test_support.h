#pragma once
// What the checker window tests share: Windows-1250 texts shown as the windows
// show them, and the bytes of the files they write and read.
#include <QString>
#include <fstream>
#include <iterator>
#include <string>

#include "common/codepage.h"

namespace probe_test {

inline QString U(const std::string& cp1250) { return QString::fromStdString(varno::Cp1250ToUtf8(cp1250)); }

inline void WriteFile(const QString& path, const std::string& bytes) {
  std::ofstream out(path.toStdString(), std::ios::binary);
  out << bytes;
}

inline std::string ReadFile(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace probe_test
