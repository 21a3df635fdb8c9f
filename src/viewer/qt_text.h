#pragma once
// Windows-1250 texts of the core <-> QString of the windows.
#include <QString>
#include <string>
#include <string_view>

#include "common/codepage.h"

namespace varno::viewer {

inline QString Q(std::string_view cp1250) { return QString::fromStdString(Cp1250ToUtf8(cp1250)); }
// A QString as Windows-1250; characters the code page lacks become '?'.
inline std::string C(const QString& text) { return Utf8ToCp1250(text.toStdString()); }

}  // namespace varno::viewer
