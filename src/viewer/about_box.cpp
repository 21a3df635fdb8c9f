/*
 * Fills a dialog with strings compiled into the program and turns a click on its web address into
 * a call of a replaceable opener. The constructor sets the maker's texts once, while the version
 * is read again whenever the box is shown. The address label follows the mouse button and emits
 * Released; the box answers by handing the built-in address, not the label's text, to the function
 * that UrlOpener holds. That function is one static object, so replacing it affects other boxes of
 * the process too.
 */
#include "viewer/about_box.h"

#include <QDesktopServices>
#include <QIcon>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

#include "common/version.h"
#include "ui_about_box.h"
#include "version_config.h"
#include "viewer/qt_text.h"
#include "viewer/widgets.h"

namespace varno::viewer {

namespace {

bool StartsWithVowel(const QString& s) {
  // An empty name has no first character to read; it counts as no vowel and so gets the article
  // "a".
  if (s.isEmpty()) return false;
  static const QString vowels = QStringLiteral("AEIOUÁÉÍÓÖŐÚÜŰ");
  return vowels.contains(s.at(0).toUpper());
}

}  // namespace

QString AboutText(const QString& makerName) {
  // "a" or "az" before the name, as Hungarian wants it.
  QString article = StartsWithVowel(makerName) ? QStringLiteral("az") : QStringLiteral("a");
  // The two-argument arg fills both places in one pass, so a maker's name that itself contains
  // "%2" stays as written.
  return QStringLiteral(
             "Ezt a programot és a könyvvizsgálók munkáját megkönnyítő Varno XML "
             "szerkezetet %1 %2 készítette.")
      .arg(article, makerName);
}

// ---------------------------------------------------------------- WebAddressLabel

WebAddressLabel::WebAddressLabel(QWidget* parent) : QLabel(parent) {}

void WebAddressLabel::enterEvent(QEnterEvent* event) {
  SetTextColour(this, kBlue);
  QLabel::enterEvent(event);
}

void WebAddressLabel::leaveEvent(QEvent* event) {
  SetTextColour(this, kGreen);
  QLabel::leaveEvent(event);
}

void WebAddressLabel::mousePressEvent(QMouseEvent* event) {
  // A second button pressed during the first press must not shift the label again, as the release
  // moves it back once.
  if (!pressed_) {
    pressed_ = true;
    move(x() + 1, y() - 1);
  }
  event->accept();
}

void WebAddressLabel::mouseReleaseEvent(QMouseEvent* event) {
  // The release comes here wherever the pointer is by then.
  event->accept();
  if (!pressed_) return;
  // The label is at rest again before the signal goes out, so a slow opener does not leave it
  // shifted.
  pressed_ = false;
  move(x() - 1, y() + 1);
  emit Released();
}

// ---------------------------------------------------------------- TfrmNevjegy

std::function<void(const QString&)>& TfrmNevjegy::UrlOpener() {
  static std::function<void(const QString&)> opener = [](const QString& address) {
    QUrl url(address);
    // Only web addresses are handed to the desktop.
    if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
      QDesktopServices::openUrl(url);
  };
  return opener;
}

TfrmNevjegy::TfrmNevjegy(QWidget* parent) : T_frm1(parent), ui_(std::make_unique<Ui::TfrmNevjegy>()) {
  // Only the close button in the caption bar.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  ui_->setupUi(this);

  // The maker's details are set when the program is built.
  const QString makerName = QString::fromUtf8(VARNO_MAKER_NAME);
  ui_->aboutLabel->setText(AboutText(makerName));
  ui_->makerNameLabel->setText(makerName);
  ui_->addressLabel->setText(QString::fromUtf8(VARNO_MAKER_ADDRESS));
  ui_->phoneLabel->setText(QString::fromUtf8(VARNO_MAKER_PHONE));
  ui_->faxLabel->setText(QString::fromUtf8(VARNO_MAKER_FAX));
  ui_->emailEdit->setText(QString::fromUtf8(VARNO_MAKER_EMAIL));
  ui_->Label51->setText(QString::fromUtf8(VARNO_MAKER_WEB));
  ui_->developerLabel->setText(QString::fromUtf8(VARNO_MAKER_DEVELOPER));
  // The e-mail address is selectable and copyable, and lines up with the labels.
  ui_->emailEdit->setTextMargins(-2, 0, 0, 0);
  ui_->emailEdit->setFixedHeight(ui_->emailCaption->sizeHint().height());
  ui_->logoLabel->setPixmap(QIcon(QStringLiteral(":/varnoview/logo.svg")).pixmap(QSize(90, 84)));
  ui_->btnCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

  SetCancelButton(ui_->btnCancel);
  connect(ui_->btnCancel, &QPushButton::clicked, this, &QWidget::close);
  connect(ui_->Label51, &WebAddressLabel::Released, this, &TfrmNevjegy::Label51MouseUp);
}

// Defined here, where the form class is complete, because unique_ptr needs that to delete it.
TfrmNevjegy::~TfrmNevjegy() = default;

void TfrmNevjegy::showEvent(QShowEvent* event) {
  ui_->lVerzio->setText(Q(ProgramVersion()));
  T_frm1::showEvent(event);
}

void TfrmNevjegy::Label51MouseUp() {
  auto& opener = UrlOpener();
  // Calling an empty std::function throws, so a cleared opener means that a click does nothing.
  if (opener) opener(QString::fromUtf8(VARNO_MAKER_WEB));
}

}  // namespace varno::viewer
