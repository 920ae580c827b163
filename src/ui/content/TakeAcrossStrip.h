// The strip between the two panes of the text comparison window: beside
// each changed block an arrow that takes the left block to the right and
// one that takes the right block to the left.
#pragma once

#include <QWidget>

#include <vector>

namespace brisvane {

class TDiffControl;

class TakeAcrossStrip final : public QWidget {
  Q_OBJECT
public:
  struct Block {
    int Row = 0, Rows = 0, Kind = 0;
  };

  // `pane` gives the rows' position: the strip follows its scrolling.
  explicit TakeAcrossStrip(TDiffControl *pane, QWidget *parent = nullptr);

  void setBlocks(std::vector<Block> blocks);
  void setCurrent(int block);
  const std::vector<Block> &blocks() const { return blocks_; }
  // Where the arrow of `block` that takes it to the right (or left) is.
  QRect arrowRect(int block, bool toRight) const;

signals:
  void takeRequested(int block, bool toRight);

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

private:
  int rowsTop() const;

  TDiffControl *pane_;
  std::vector<Block> blocks_;
  int current_ = -1;
};

} // namespace brisvane
