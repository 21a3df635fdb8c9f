#include "qt/window_font.h"

#include <QFont>
#include <QStringList>

namespace varno {

void UseWindowFontSubstitutes() {
  static bool substituted = false;
  if (substituted) return;
  substituted = true;
  // Liberation Sans has the metrics of the common Windows sans faces; DejaVu
  // Sans is the last resort.
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"),
                                                               QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
}

}  // namespace varno
