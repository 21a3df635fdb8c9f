#pragma once
// Short names for the Windows-1250 <-> QString conversions of the Qt dialogs,
// used all over the windows.
#include <QString>
#include <string>
#include <string_view>

#include "qt/qt_ui.h"

namespace varno::viewer {

inline QString Q(std::string_view cp1250) { return FromCp1250(cp1250); }
// A QString as Windows-1250; characters the code page lacks become '?'.
inline std::string C(const QString& text) { return ToCp1250(text); }

}  // namespace varno::viewer
