// The main window's status bar: panel 0 for progress and results, panel 1
// for " Cancel" while a comparison can be cancelled. A press right of panel
// 0 while panel 1 reads exactly " Cancel" asks for the cancel.
#pragma once

#include <QString>
#include <QWidget>

namespace brisvane {

class StatusPanels final : public QWidget {
  Q_OBJECT
public:
  explicit StatusPanels(QWidget *parent = nullptr);

  // A new text drops the panel's hint.
  void setPanelText(int panel, const QString &text);
  QString panelText(int panel) const { return texts_[panel == 0 ? 0 : 1]; }
  // Shown as a tool tip over the panel, for texts that name more than fits.
  void setPanelHint(int panel, const QString &hint) { hints_[panel == 0 ? 0 : 1] = hint; }
  QString panelHint(int panel) const { return hints_[panel == 0 ? 0 : 1]; }
  int panelWidth(int panel) const;

signals:
  void cancelPressed();

protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

private:
  QString texts_[2];
  QString hints_[2];
};

} // namespace brisvane
