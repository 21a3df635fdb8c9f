#pragma once
// TfrmNevjegy, the about box: who made the program, the program version, the maker's contacts.
#include <QLabel>
#include <functional>
#include <memory>

#include "viewer/base_forms.h"

namespace Ui {
class TfrmNevjegy;
}

namespace varno::viewer {

// The maker's web address in the about box: green, blue under the pointer; it
// moves 1 pixel right and up while pressed and opens the address when released.
class WebAddressLabel : public QLabel {
  Q_OBJECT
 public:
  explicit WebAddressLabel(QWidget* parent = nullptr);

 signals:
  void Released();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};

class TfrmNevjegy : public T_frm1 {
  Q_OBJECT
 public:
  explicit TfrmNevjegy(QWidget* parent = nullptr);
  ~TfrmNevjegy() override;

  // How an address is opened; by default through the desktop. Tests replace it.
  static std::function<void(const QString&)>& UrlOpener();

 protected:
  // Shows the program version.
  void showEvent(QShowEvent* event) override;

 private:
  void Label51MouseUp();

  std::unique_ptr<Ui::TfrmNevjegy> ui_;
};

// The text at the top of the box, built from the maker's name.
QString AboutText(const QString& makerName);

}  // namespace varno::viewer
