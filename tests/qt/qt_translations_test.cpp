// Qt's own texts in Hungarian once the program has loaded them: the buttons of a
// question and of the file dialog.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "common/codepage.h"
#include "qt/qt_translations.h"
#include "qt/qt_ui.h"

using namespace varno;

// Installs the Hungarian texts once on the application, then reads button labels back from a
// message box and a file dialog. No dialog is shown; building them is enough for the labels to be
// set. initTestCase() runs before the tests, and if it fails they are skipped.
class QtTranslationsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QVERIFY(InstallQtHungarianTexts(*qApp)); }

  void questionButtonsAreHungarian() {
    auto box = CreateMessageBox(MessageKind::Confirm, W("Biztosan felül írja?"), W("Megerősítés"), nullptr);
    QStringList texts;
    // The mnemonic mark "&" is removed, so its place does not matter.
    for (QAbstractButton* b : box->buttons()) texts << b->text().remove('&');
    // Button order depends on the platform's style, so the labels are sorted before comparing.
    texts.sort();
    QCOMPARE(texts, (QStringList{"Igen", "Nem"}));
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
    auto info = CreateMessageBox(MessageKind::Info, W("Kész."), W("Információ"), nullptr);
    QCOMPARE(info->buttons().size(), 1);
    QCOMPARE(info->buttons()[0]->text().remove('&'), QStringLiteral("OK"));
  }

  void fileDialogIsHungarian() {
    QFileDialog dialog(nullptr, QStringLiteral("Megnyitás"));
    // A native dialog would have no QDialogButtonBox child to find.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text().remove('&'), QStringLiteral("Mégse"));
  }
};

QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_test.moc"
