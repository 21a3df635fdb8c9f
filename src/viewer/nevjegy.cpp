/*
 * Builds the about box in code: a sentence about the maker, a grid of the maker's details with the
 * logo, and a bar with the version and the close button. The details come from build-time
 * constants. The web address is a label that acts as a link: it changes colour under the pointer,
 * shifts while pressed and emits Released, which the box answers by calling the function held by
 * UrlOpener().
 */
#include "viewer/nevjegy.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include "common/version.h"
#include "version_config.h"
#include "viewer/qt_text.h"
#include "viewer/widgets.h"

namespace varno::viewer {

namespace {

// An empty text counts as no vowel. The first character is raised to upper case, so the list needs
// capitals only.
bool StartsWithVowel(const QString& s) {
  if (s.isEmpty()) return false;
  static const QString vowels = QStringLiteral("AEIOUÁÉÍÓÖŐÚÜŰ");
  return vowels.contains(s.at(0).toUpper());
}

}  // namespace

// A name starting with "E" or "Á" gets "az", one starting with "K" gets "a".
QString AboutText(const QString& makerName) {
  // "a" or "az" before the name, as Hungarian wants it.
  QString article = StartsWithVowel(makerName) ? QStringLiteral("az") : QStringLiteral("a");
  // Both values go into one arg() call, which fills the places in a single pass; a name that
  // itself holds "%2" is not substituted again.
  return QStringLiteral("Ezt a programot és a könyvvizsgálók munkáját megkönnyítő Varno XML "
                        "szerkezetet %1 %2 készítette.")
      .arg(article, makerName);
}

// ---------------------------------------------------------------- WebAddressLabel

WebAddressLabel::WebAddressLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setCursor(Qt::PointingHandCursor);
  QFont f = font();
  f.setBold(true);
  setFont(f);
  SetTextColour(this, kGreen);
}

void WebAddressLabel::enterEvent(QEnterEvent* event) {
  SetTextColour(this, kBlue);
  QLabel::enterEvent(event);
}

void WebAddressLabel::leaveEvent(QEvent* event) {
  SetTextColour(this, kGreen);
  QLabel::leaveEvent(event);
}

// A second button pressed while the first is held must not shift the label again, since the
// release moves it back once. Accepting the event keeps it from going on to the panel behind.
void WebAddressLabel::mousePressEvent(QMouseEvent* event) {
  if (!pressed_) {
    pressed_ = true;
    move(x() + 1, y() - 1);
  }
  event->accept();
}

void WebAddressLabel::mouseReleaseEvent(QMouseEvent* event) {
  // The release comes here wherever the pointer is by then.
  event->accept();
  // A release without a press seen here would shift the label away from its place.
  if (!pressed_) return;
  pressed_ = false;
  move(x() - 1, y() + 1);
  // Emitted last, when the label is back in place and ready for another press, whatever the
  // receiver does.
  emit Released();
}

// ---------------------------------------------------------------- TfrmNevjegy

std::function<void(const QString&)>& TfrmNevjegy::UrlOpener() {
  static std::function<void(const QString&)> opener = [](const QString& address) {
    // An address without a scheme has an empty scheme() and so opens nothing.
    QUrl url(address);
    // Only web addresses are handed to the desktop.
    if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
      QDesktopServices::openUrl(url);
  };
  return opener;
}

// Lays out three parts from top to bottom: the top panel and the bottom bar have fixed heights,
// and the middle panel takes what is left. The widgets are children of the box or its panels and
// are deleted with them.
TfrmNevjegy::TfrmNevjegy(QWidget* parent) : T_frm1(parent) {
  setWindowTitle(QStringLiteral("Névjegy"));
  // Only the close button in the caption bar.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  SetClientSize(396, 263);

  const QString makerName = QString::fromUtf8(VARNO_MAKER_NAME);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(3, 3, 3, 0);
  outer->setSpacing(0);

  // Top panel: what the maker made.
  auto* top = new RoundPanel(this);
  top->setFixedHeight(48);
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(8, 4, 8, 4);
  lAbout = new QLabel(AboutText(makerName), top);
  lAbout->setTextFormat(Qt::PlainText);
  lAbout->setWordWrap(true);
  lAbout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  topLayout->addWidget(lAbout);
  outer->addWidget(top);
  outer->addWidget(GradientStrip(this));

  // Middle panel: the maker's details, the logo at the top right.
  auto* middle = new RoundPanel(this);
  auto* ml = new QHBoxLayout(middle);
  ml->setContentsMargins(10, 6, 8, 6);
  ml->setSpacing(6);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(2);

  lMakerName = ValueLabel(middle, kGreen);
  lMakerName->setText(makerName);
  QFont big = lMakerName->font();
  big.setPixelSize(16);
  big.setBold(true);
  lMakerName->setFont(big);
  grid->addWidget(lMakerName, 0, 0, 1, 2, Qt::AlignLeft | Qt::AlignTop);
  grid->setRowMinimumHeight(0, 26);

  // The captions also choose the widget: "E-mail:" and "Web:" are compared by their text below, so
  // changing either caption here needs the same change there. The "Web:" row has to stay, as
  // Label51 is connected at the end of the constructor.
  struct Row {
    const char* caption;
    const char* value;
  };
  const Row rows[] = {
      {"Cím:", VARNO_MAKER_ADDRESS}, {"Telefon:", VARNO_MAKER_PHONE},  {"Fax:", VARNO_MAKER_FAX},
      {"E-mail:", VARNO_MAKER_EMAIL}, {"Web:", VARNO_MAKER_WEB},       {"Fejlesztő:", VARNO_MAKER_DEVELOPER},
  };
  // Row 0 of the grid holds the maker's name across both columns, so the details start at 1.
  int r = 1;
  for (const Row& row : rows) {
    QLabel* caption = CaptionLabel(QString::fromUtf8(row.caption), middle);
    grid->addWidget(caption, r, 0, Qt::AlignLeft | Qt::AlignVCenter);
    const QString value = QString::fromUtf8(row.value);
    QWidget* valueWidget = nullptr;
    if (std::string_view(row.caption) == "E-mail:") {
      // Selectable and copyable, but not editable.
      eEmail = new QLineEdit(value, middle);
      eEmail->setReadOnly(true);
      eEmail->setFrame(false);
      eEmail->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: #000080; }"));
      eEmail->setContentsMargins(0, 0, 0, 0);
      eEmail->setTextMargins(-2, 0, 0, 0);
      // Held to the caption's height, as a line edit would otherwise be taller than the labels and
      // make its row stand out.
      eEmail->setFixedHeight(caption->sizeHint().height());
      valueWidget = eEmail;
    } else if (std::string_view(row.caption) == "Web:") {
      Label51 = new WebAddressLabel(middle);
      Label51->setText(value);
      valueWidget = Label51;
    } else {
      QLabel* l = ValueLabel(middle);
      l->setText(value);
      valueWidget = l;
    }
    grid->addWidget(valueWidget, r, 1, Qt::AlignLeft | Qt::AlignVCenter);
    grid->setRowMinimumHeight(r, 18);
    ++r;
  }
  grid->setColumnStretch(1, 1);
  // After six details r is 7, an empty row. It takes the spare height, which keeps the details
  // together at the top.
  grid->setRowStretch(r, 1);
  ml->addLayout(grid, 1);

  auto* logo = new QLabel(middle);
  logo->setFixedSize(90, 84);
  logo->setAlignment(Qt::AlignCenter);
  logo->setPixmap(QIcon(QStringLiteral(":/varnoview/logo.svg")).pixmap(QSize(90, 84)));
  ml->addWidget(logo, 0, Qt::AlignRight | Qt::AlignTop);
  // The stretch of 1 makes this the part that grows.
  outer->addWidget(middle, 1);
  outer->addWidget(GradientStrip(this));

  // Bottom bar: version and the close button.
  auto* bottom = new QWidget(this);
  bottom->setFixedHeight(41);
  auto* bl = new QHBoxLayout(bottom);
  bl->setContentsMargins(8, 0, 8, 0);
  bl->addWidget(CaptionLabel(QStringLiteral("Program verzió:"), bottom));
  // Left empty here; showEvent() fills in the version.
  lVerzio = ValueLabel(bottom);
  bl->addWidget(lVerzio);
  bl->addStretch(1);
  btnCancel = new QPushButton(QStringLiteral("&Bezár"), bottom);
  btnCancel->setFixedSize(88, 25);
  btnCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  bl->addWidget(btnCancel);
  outer->addWidget(bottom);

  SetCancelButton(btnCancel);
  connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
  connect(Label51, &WebAddressLabel::Released, this, &TfrmNevjegy::Label51MouseUp);
}

// The text is set before the base class handles the event, each time the box is shown.
void TfrmNevjegy::showEvent(QShowEvent* event) {
  lVerzio->setText(Q(ProgramVersion()));
  T_frm1::showEvent(event);
}

void TfrmNevjegy::Label51MouseUp() {
  // An empty function is allowed and makes the click do nothing; calling it unchecked would throw
  // std::bad_function_call.
  auto& opener = UrlOpener();
  if (opener) opener(QString::fromUtf8(VARNO_MAKER_WEB));
}

}  // namespace varno::viewer
