// The skin selector: a thumbnail grid of the previews in the skins folder,
// sorted by name without regard to case, each captioned with its name
// without ".jpg". A double click on a thumbnail, or Return on the one
// selected with the keys, chooses its skin.
#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace brisvane {

class TfrmSelectSkin final : public QDialog {
  Q_OBJECT
public:
  explicit TfrmSelectSkin(const QString &skinsFolder, QWidget *parent = nullptr);

  // The sorted preview names, entry i shown as thumbnail i.
  const QStringList &previewNames() const { return names_; }
  QListWidget *view() const { return IE1; }

  // Chooses the selected thumbnail's skin (nothing when none is selected).
  void chooseSelectedSkin();

  // "x.jpg" -> caption "x"; skin file "x.skn" (first ".jpg", any case).
  static QString captionOf(const QString &previewName);
  static QString skinNameOf(const QString &previewName);

signals:
  // The skin file's name inside the skins folder.
  void skinChosen(const QString &skinName);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QStringList names_;
  QListWidget *IE1 = nullptr;
};

} // namespace brisvane
