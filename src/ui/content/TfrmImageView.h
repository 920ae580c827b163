// The image viewer: the left and the right picture of a grid row side by
// side, each under a strip with its path.
#pragma once

#include <QDialog>

class QLabel;
class QSplitter;

namespace brisvane {

class ImagePane;

class TfrmImageView final : public QDialog {
  Q_OBJECT
public:
  // An empty path leaves its pane and strip empty.
  TfrmImageView(const QString &leftPath, const QString &rightPath, QWidget *parent = nullptr);

  ImagePane *leftPane() const { return imgLeft; }
  ImagePane *rightPane() const { return imgRight; }

  void arrangePanes();

protected:
  void done(int result) override;
  bool event(QEvent *event) override;

private:
  QString leftPath_, rightPath_;
  QSplitter *splitter_ = nullptr;
  QLabel *pnlLeftFile = nullptr, *pnlRightFile = nullptr;
  ImagePane *imgLeft = nullptr, *imgRight = nullptr;
};

// Whether a grid row's extension cell (with its dot, any case) names a
// picture format the viewer accepts: a plain search in
// ".JPG/.JPEG/.GIF/.BMP/.PNG", so a leading part such as ".JPE" counts too.
bool isViewableImageExtension(const QString &extension);

} // namespace brisvane
