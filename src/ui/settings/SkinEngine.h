// The skin engine: applies a skin file's style sheet and palette to the
// whole application, to the windows open now and to those opened later.
// Controls whose "tag" property is 99, and everything inside them, keep the
// plain look: the skin's rules are scoped to widgets marked skinned="true",
// which every other widget gets as it is polished, and exempt controls keep
// the plain palette.
#pragma once

#include <QObject>
#include <QPalette>
#include <QString>

class QWidget;

namespace brisvane {

class SkinEngine final : public QObject {
  Q_OBJECT
public:
  explicit SkinEngine(QObject *parent = nullptr);
  ~SkinEngine() override;

  // Reads the skin file. A file that does not exist or cannot be read is
  // ignored: the engine keeps the skin it had. Returns whether it was taken.
  bool setSkinFile(const QString &path);
  // Applies the current skin (the plain look when none was ever set).
  void switchOn();

  bool isOn() const { return on_; }
  const QString &skinFile() const { return skinFile_; }
  const QPalette &plainPalette() const { return plain_; }

  // Exempts a control (and what is inside it) from every skin: "tag" 99.
  static void markExempt(QWidget *widget);
  static bool isExempt(const QWidget *widget);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QPalette plain_;
  QString skinFile_;
  QString sheet_;     // scoped, ready for the application
  QPalette palette_;
  bool on_ = false;
};

} // namespace brisvane
