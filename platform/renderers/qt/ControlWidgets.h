#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QWidget>

#include <functional>

class QCloseEvent;
class QPaintEvent;

// Widgets whose own behaviour would change state that the window layer holds: they leave every
// change to the layer and only report what the user did.

/// A check box whose mark only the layer sets; a click reports itself and changes nothing.
class LayerCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  void nextCheckState() override {}
};

/// A radio button whose mark only the layer sets (the layer also unchecks its group).
class LayerRadioButton : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

 protected:
  void nextCheckState() override {}
};

/// An owner-drawn button for which nothing is drawn: a click target over what lies beneath. Only
/// a focus mark is drawn while it has the keyboard focus.
class InvisibleButton : public QAbstractButton {
 public:
  using QAbstractButton::QAbstractButton;

 protected:
  void paintEvent(QPaintEvent*) override;
};

/// A window whose close button asks the layer instead of closing, and whose keyboard focus is
/// drawn from the moment it is active (not only once the user has pressed Tab).
class LayerWindow : public QWidget {
 public:
  LayerWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

  /// Called when the user asks to close the window.
  std::function<void()> onCloseRequest;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
};
