// The grid's row header (hidden): a QHeaderView that can be told how many
// rows are coming, so that its per-row list is allocated once.
#pragma once

#include <QHeaderView>

namespace brisvane {

class RowHeader final : public QHeaderView {
  Q_OBJECT
public:
  explicit RowHeader(QWidget *parent = nullptr);

  // Makes room for `rows` rows before they arrive in steps. The header keeps
  // an entry per row in a list that grows by doubling; moving millions of
  // entries at a doubling, and the first pass over the moved memory, froze
  // the window for 100 ms and more at 8 million rows. A list with room
  // for every row never moves. Does nothing when Qt's internals are not
  // available to the build.
  void reserveRows(int rows);
};

} // namespace brisvane
