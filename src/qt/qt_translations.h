#pragma once
// Qt's own texts in Hungarian: the standard buttons ("Igen", "Nem", "Mégse"), the
// file dialogs and the other dialogs Qt draws itself.
class QCoreApplication;

namespace varno {

// Loads Qt's Hungarian translation (qtbase_hu.qm from Qt's translations folder)
// into `app`. False when it is not installed: Qt's English texts stay then, and
// the program runs as before.
bool InstallQtHungarianTexts(QCoreApplication& app);

}  // namespace varno
