// The Qt dialogs and the wait window, driven through the core's Feedback.
#include "qt/qt_ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <functional>

#include "child_widget.h"
#include "common/codepage.h"
#include "common/feedback.h"
#include "common/fileutil.h"
#include "qt/gradient_separator.h"
#include "qt/wait_window.h"

using namespace varno;
using varno::test::Child;

// Drives the real Qt dialogs and the wait window, mostly by calling Feedback on top of a
// QtUserInterface and then looking at the widgets that result. A dialog call blocks until the
// dialog is closed, so each such test first registers a callback with WhenModal(), which inspects
// and answers the dialog from inside its event loop. The wait window does not block and is
// examined directly between calls. The metatypes declared here let the enums and flags travel
// through the data tables.
Q_DECLARE_METATYPE(varno::MessageKind)
Q_DECLARE_METATYPE(QMessageBox::Icon)
Q_DECLARE_METATYPE(QMessageBox::StandardButtons)
Q_DECLARE_METATYPE(QMessageBox::StandardButton)
Q_DECLARE_METATYPE(varno::GradientSeparator::Highlight)

namespace {

// Calls `act` with the modal dialog as soon as one is up (polls the event loop).
void WhenModal(std::function<void(QWidget*)> act) {
  // Must be called before the blocking dialog call, whose own event loop then runs this timer. The
  // timer has no parent and outlives this function, so it deletes itself below.
  auto* timer = new QTimer;
  // Shared with the callback, which still needs the clock after this function has returned.
  auto started = std::make_shared<QElapsedTimer>();
  started->start();
  QObject::connect(timer, &QTimer::timeout, [timer, act, started] {
    QWidget* w = QApplication::activeModalWidget();
    // Polling goes on until a modal widget is up or 5000 ms have passed; in the latter case the
    // timer ends without calling `act`.
    if (w == nullptr && started->elapsed() < 5000) return;
    // Stopped before `act` runs, so events processed inside it cannot trigger a second call.
    // Deletion is deferred because the timer is still emitting its signal.
    timer->stop();
    timer->deleteLater();
    if (w) act(w);
  });
  timer->start(10);
}

}  // namespace

class QtUiTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    ui_ = std::make_unique<QtUserInterface>();
    fb_ = std::make_unique<Feedback>(*ui_);
  }
  void cleanup() {
    // Closes any wait window a test left open. Feedback was built on *ui_, so it has to go before
    // the interface does.
    fb_->WaitClose();
    fb_.reset();
    ui_.reset();
  }

  void dialogs_data() {
    QTest::addColumn<MessageKind>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");
    QTest::addColumn<QMessageBox::StandardButton>("defaultButton");
    QTest::newRow("info") << MessageKind::Info << QString("Információ") << QMessageBox::Information
                          << QMessageBox::StandardButtons(QMessageBox::Ok) << QMessageBox::Ok;
    QTest::newRow("error") << MessageKind::Error << QString("Hiba") << QMessageBox::Critical
                           << QMessageBox::StandardButtons(QMessageBox::Ok) << QMessageBox::Ok;
    QTest::newRow("warning") << MessageKind::Warning << QString("Figyelmeztetés") << QMessageBox::Warning
                             << QMessageBox::StandardButtons(QMessageBox::Ok) << QMessageBox::Ok;
    // The only kind with two buttons, and its default is the refusing one.
    QTest::newRow("question") << MessageKind::Confirm << QString("Jóváhagyás") << QMessageBox::Question
                              << (QMessageBox::Yes | QMessageBox::No) << QMessageBox::No;
  }

  // Each dialog: its icon, buttons, default caption and text; Enter picks the
  // default button, so a question answered with Enter is No.
  void dialogs() {
    QFETCH(MessageKind, kind);
    QFETCH(QString, caption);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(QMessageBox::StandardButtons, buttons);
    QFETCH(QMessageBox::StandardButton, defaultButton);
    // Filled in by the callback while the dialog is up and compared after it has closed, since the
    // box must not be touched once the call has returned.
    QMessageBox::Icon seenIcon{};
    QMessageBox::StandardButtons seenButtons;
    QMessageBox::StandardButton seenDefault = QMessageBox::NoButton;
    QString seenCaption, seenText;
    Qt::TextFormat seenFormat = Qt::AutoText;
    WhenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      QVERIFY(box);
      seenIcon = box->icon();
      seenButtons = box->standardButtons();
      seenDefault = box->standardButton(box->defaultButton());
      seenCaption = box->windowTitle();
      seenText = box->text();
      seenFormat = box->textFormat();
      // Enter closes the box and so lets the blocked Feedback call return.
      QTest::keyClick(box, Qt::Key_Return);
    });
    // The line break must arrive as a plain \n, and the angle brackets and "&" must survive as
    // they are, which needs the plain text format checked below.
    const std::string text = W("Első sor\r\nMásodik <Cegadatok> & vége");
    // Starts as true so that the question has to turn it to false itself; the kinds without an
    // answer set it by hand.
    bool answer = true;
    switch (kind) {
      case MessageKind::Info: fb_->ShowInfo(text); answer = false; break;
      case MessageKind::Error: fb_->ShowError(text); answer = false; break;
      case MessageKind::Warning: fb_->ShowWarning(text); answer = false; break;
      case MessageKind::Confirm: answer = fb_->AskConfirm(text); break;
    }
    QCOMPARE(answer, false);
    QCOMPARE(seenIcon, icon);
    QCOMPARE(seenButtons, buttons);
    QCOMPARE(seenDefault, defaultButton);
    QCOMPARE(seenCaption, caption);
    QCOMPARE(seenText, QString("Első sor\nMásodik <Cegadatok> & vége"));
    QCOMPARE(seenFormat, Qt::PlainText);
  }

  void confirmYes() {
    // Clicks Yes explicitly, because Enter would pick No.
    WhenModal([](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      QVERIFY(box);
      QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    QVERIFY(fb_->AskConfirm("Biztosan?"));
  }

  void fileFilter_data() {
    QTest::addColumn<QString>("vcl");
    QTest::addColumn<QString>("qt");
    // A description that already holds its mask is not given it twice, while "Szöveges fájl" gets
    // " (*.txt)" added. Semicolons between masks become spaces, and pairs are joined with ";;".
    QTest::newRow("masks in the text") << "Extensible Markup Language fájl (*.xml)|*.xml"
                                       << "Extensible Markup Language fájl (*.xml)";
    QTest::newRow("bare description") << "Szöveges fájl|*.txt" << "Szöveges fájl (*.txt)";
    QTest::newRow("two pairs, two masks") << "Munkafüzet (*.xls)|*.xls|Minden|*.xls;*.xlsx"
                                          << "Munkafüzet (*.xls);;Minden (*.xls *.xlsx)";
    QTest::newRow("empty") << "" << "";
  }
  void fileFilter() {
    QFETCH(QString, vcl);
    QFETCH(QString, qt);
    QCOMPARE(QtFileFilter(ToCp1250(vcl)), qt);
  }

  // The open dialog starts with the given file and hands back the choice as the
  // file system's bytes, also for letters that Windows-1250 lacks.
  void openDialogStartsWithTheFile() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Документы 資料")));
    const QString path = dir.path() + QStringLiteral("/Документы 資料/próba.xml");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QStringList selected, filters;
    // The preselected file and the filters are read before accepting, while the dialog still
    // exists.
    WhenModal([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      QVERIFY(dialog);
      selected = dialog->selectedFiles();
      filters = dialog->nameFilters();
      // accept() is virtual, so this call still runs QFileDialog's own version, which is protected
      // there.
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept via the public base
    });
    std::string chosen;
    const bool ok = ui_->OpenFileDialog(
        {W("Extensible Markup Language fájl (*.xml)|*.xml"), path.toStdString(), "", ""}, chosen);
    QVERIFY(ok);
    QCOMPARE(selected, QStringList{path});
    QCOMPARE(filters, QStringList{"Extensible Markup Language fájl (*.xml)"});
    // The path goes in and comes back as the same UTF-8 string, with no passage through
    // Windows-1250 that would lose the folder's letters.
    QCOMPARE(chosen, path.toStdString());
  }

  // The wait window: sizes, caption and parts in both modes.
  void waitWindowModes() {
    // A maximum of 0 gives the message mode without a progress bar; the later call with 3 switches
    // to the progress mode.
    fb_->WaitShow(W("Cégadatok betöltése"), "", 0, true);
    T_frmWaitWin* w = ui_->WaitWindow();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    // None of the four hints may be set, so the title bar offers no way to close, minimise or
    // maximise.
    QVERIFY(!(w->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                                  Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint)));
    QCOMPARE(w->windowTitle(), QString("Dolgozom"));
    QCOMPARE(w->width(), 472);
    // Fixed in both directions, so that no window manager offers a maximise.
    QCOMPARE(w->minimumWidth(), w->maximumWidth());
    QCOMPARE(w->minimumHeight(), w->maximumHeight());
    QCOMPARE(w->frameGeometry().height(), 100);
    QCOMPARE(Child<QLabel>(*w, "lUzenet")->text(), QString("Cégadatok betöltése"));
    QCOMPARE(Child<QLabel>(*w, "lUzenet")->alignment(), Qt::AlignCenter);
    QVERIFY(Child<QLabel>(*w, "lUzenet")->wordWrap());
    QVERIFY(w->font().bold());
    QCOMPARE(w->font().pointSize(), 8);
    QVERIFY(!Child<QWidget>(*w, "pSpace1")->isVisible());
    QVERIFY(!Child<QFrame>(*w, "pFields2")->isVisible());

    fb_->WaitShow(W("Főkönyvi tételek betöltése"), "", 3, true);
    QCOMPARE(ui_->WaitWindow(), w);  // the same window, updated
    QCOMPARE(w->frameGeometry().height(), 130);
    QVERIFY(Child<QWidget>(*w, "pSpace1")->isVisible());
    QVERIFY(Child<QFrame>(*w, "pFields2")->isVisible());
    QCOMPARE(Child<QWidget>(*w, "pSpace1")->height(), 3);
    QCOMPARE(Child<QFrame>(*w, "pFields2")->height(), 28);
    // 31 is the 3 of pSpace1 plus the 28 of pFields2.
    QCOMPARE(Child<QFrame>(*w, "pFields1")->height(), w->height() - 31);  // the message panel takes the rest
    // The bar has a margin of 6 on every side: 6 + 460 + 6 is the window's width of 472, and 6 +
    // 16 + 6 is the panel's height of 28.
    QCOMPARE(Child<QProgressBar>(*w, "ProgressBar1")->geometry(), QRect(6, 6, 460, 16));
    QCOMPARE(Child<QProgressBar>(*w, "ProgressBar1")->maximum(), 3);

    fb_->WaitStep();
    // One step of three is 33.3 percent, shown as a whole number.
    QCOMPARE(w->windowTitle(), QString("Feldolgozva: 33%"));
    QCOMPARE(Child<QProgressBar>(*w, "ProgressBar1")->value(), 1);

    fb_->WaitShow(W("Összesítés"), "", 0, false);  // message mode keeps the last caption
    QCOMPARE(w->frameGeometry().height(), 100);
    QCOMPARE(w->windowTitle(), QString("Feldolgozva: 33%"));
    QVERIFY(!Child<QFrame>(*w, "pFields2")->isVisible());
    // With the progress panels hidden, the message panel fills the whole height again.
    QCOMPARE(Child<QFrame>(*w, "pFields1")->height(), w->height());

    fb_->WaitClose();
    QVERIFY(!ui_->WaitWindow());
    // A wait window that was only hidden would still be listed here, so this proves it is
    // destroyed.
    for (QWidget* top : QApplication::topLevelWidgets()) QVERIFY(!qobject_cast<T_frmWaitWin*>(top));
  }

  // With work that can be stopped, a strip under the panels holds "Mégse": the
  // window is that much higher in both modes; the button and Esc stop the work
  // once. An owned window stays a window of its own, above its owner.
  void waitWindowWithCancel() {
    // Declared before the wait window so that it is destroyed after it; the other way round, the
    // owner would delete a child that lives on the stack. It is shown first so that it has a
    // window handle to compare with.
    QWidget owner;
    owner.show();
    T_frmWaitWin w(&owner);
    int cancels = 0;
    w.SetCancel([&] { ++cancels; });
    // Progress mode is left at its default, so the first ShowState() gives the message layout with
    // its height of 100 plus the button strip.
    WaitState state;
    state.message = "x";
    w.ShowState(state);
    QVERIFY(w.isWindow() && w.isVisible());
    QCOMPARE(w.windowHandle()->transientParent(), owner.windowHandle());
    // Retried while events run, since the frame's height may settle only after the window has been
    // shown.
    QTRY_COMPARE_WITH_TIMEOUT(w.frameGeometry().height(), 100 + T_frmWaitWin::kButtonPanelHeight, 60000);
    QVERIFY(Child<QPushButton>(w, "cancelButton")->isVisible());
    QCOMPARE(Child<QPushButton>(w, "cancelButton")->text(), QString("Mégs&e"));
    QCOMPARE(Child<QFrame>(w, "pFields1")->height(), w.height() - T_frmWaitWin::kButtonPanelHeight);
    state.progressMode = true;
    state.maximum = 10;
    w.ShowState(state);
    QCOMPARE(w.frameGeometry().height(), 130 + T_frmWaitWin::kButtonPanelHeight);
    // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the edge where the
    // button strip begins.
    QCOMPARE(Child<QFrame>(w, "pFields2")->geometry().bottom() + 1, w.height() - T_frmWaitWin::kButtonPanelHeight);
    // The button's geometry is relative to the strip that holds it; adding the strip's position
    // turns it into window coordinates.
    const QRect button = Child<QPushButton>(w, "cancelButton")
                             ->geometry()
                             .translated(Child<QPushButton>(w, "cancelButton")->parentWidget()->pos());
    QVERIFY(button.top() >= Child<QFrame>(w, "pFields2")->geometry().bottom() && button.bottom() < w.height());
    // QRect::right() is left + width - 1, so the sum is twice the left margin plus the button's
    // width. In a window of 472, a button of 80 at 196 gives 196 + 275 + 1 = 472; an odd width
    // leaves a difference of 1, which is allowed.
    QVERIFY(qAbs(button.left() + button.right() + 1 - w.width()) <= 1);  // centred

    // The first Esc calls the handler and disables the button. The click and the second Esc that
    // follow must not call it again, so the count stays at 1.
    QTest::keyClick(&w, Qt::Key_Escape);
    QCOMPARE(cancels, 1);
    QVERIFY(!Child<QPushButton>(w, "cancelButton")->isEnabled());
    Child<QPushButton>(w, "cancelButton")->click();
    QTest::keyClick(&w, Qt::Key_Escape);
    QCOMPARE(cancels, 1);
    QVERIFY(!w.close());  // still only its work ends it
  }

  // Six ticks of the 500 ms timer: centre, left, right, left, centre, right.
  void waitWindowAnimation() {
    fb_->WaitShow("x", "", 10, true);
    T_frmWaitWin* w = ui_->WaitWindow();
    QVERIFY(w);
    QCOMPARE(Child<QTimer>(*w, "animationTimer")->interval(), 500);
    QVERIFY(Child<QTimer>(*w, "animationTimer")->isActive());
    using H = GradientSeparator::Highlight;
    // The six steps and then the first one again, which shows that the cycle starts over.
    const H expected[] = {H::Centre, H::Left, H::Right, H::Left, H::Centre, H::Right, H::Centre};
    for (H h : expected) {
      // The tick is called directly, so the test need not wait for real time. No events are
      // processed in the loop, so the running timer cannot slip in a tick and the count ends at
      // exactly 7.
      w->Timer1Timer();
      QCOMPARE(Child<GradientSeparator>(*w, "gradientStrip")->highlight(), h);
    }
    QCOMPARE(w->TickCount(), 7);
  }

  // The window cannot be closed by the user; only WaitClose removes it.
  void waitWindowIgnoresClose() {
    fb_->WaitShow("x", "", 0, true);
    T_frmWaitWin* w = ui_->WaitWindow();
    // close() returns false when the window refuses the close event; it then has to stay visible,
    // and Feedback must still count it as shown.
    QVERIFY(!w->close());
    QVERIFY(w->isVisible());
    QVERIFY(fb_->WaitShown());
  }

 private:
  // Declared before fb_, so the interface also outlives Feedback when the members are destroyed in
  // reverse order.
  std::unique_ptr<QtUserInterface> ui_;
  std::unique_ptr<Feedback> fb_;
};

// Supplies main() with a QApplication, which widgets need before any of them is created.
QTEST_MAIN(QtUiTest)
#include "qt_ui_test.moc"
