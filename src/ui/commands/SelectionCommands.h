// The Selections menu: the check marks of the active side set by a rule,
// by file specification, or by comparing the contents of every pair on a
// worker while the window keeps painting.
#pragma once

#include <QObject>

#include <cstddef>
#include <functional>
#include <optional>

#include "selection/Selection.h"
#include "ui/main/RowSpan.h"

namespace brisvane {

class CommandHost;
class ContentCheckRunner;

class SelectionCommands final : public QObject {
  Q_OBJECT
public:
  SelectionCommands(CommandHost &host, QObject *parent);

  void selectByRule(SelectionCommand command);
  // Asks for masks and checks the files of the active side they match.
  void selectByFileSpecification();
  // Checks the files of the active side whose contents differ from their
  // pair's; the marks change only when the whole check has finished, so a
  // cancel leaves them as they were.
  void selectDifferentContent();

  // Space: toggles the check boxes of one side in the given rows (in order,
  // each row once), in slices like the rules.
  void toggleChecks(Side side, RowSpans rows);

  // How the marks of a large grid are set: chunks of `chunkRows` rows for
  // up to `budgetMs` per turn of the event loop (tests make both small).
  void setSlicing(std::size_t chunkRows, int budgetMs) {
    chunkRows_ = chunkRows;
    budgetMs_ = budgetMs;
  }

private:
  using MarkSlice = std::function<SideTotals(const RowSlice &)>;
  // Sets the marks of one side with `mark`, slice by slice over `rows` rows
  // (the grid's, or those a key acts on). Rows done within one turn's
  // budget are done at once; more run as the rows are being checked (other
  // commands wait, check boxes do not change) and the totals are shown when
  // the last slice is done.
  void markRows(Side side, std::size_t rows, MarkSlice mark);
  void markSlices();

  CommandHost &host_;
  struct Marking {
    Side side;
    std::size_t rows;
    MarkSlice mark;
    RowSlice slice;
  };
  std::optional<Marking> marking_;
  std::size_t chunkRows_ = 65536;
  int budgetMs_ = 10;
  ContentCheckRunner *contentCheck_ = nullptr;
};

} // namespace brisvane
