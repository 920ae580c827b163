// The main window's exclusions (the Exclude box, "Use .gitignore" and what
// a run left out) and the commands that go to the next or previous row
// that differs.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QToolButton>

#include "texts/RunStatusText.h"
#include "ui/widgets/HistoryBox.h"
#include "ui/main/StatusPanels.h"
#include "ui/main/TfrmMain.h"

namespace brisvane {

namespace {
// Builds the window's exclusion controls and the next/previous-difference commands, and describes
// what a run left out. createExcludeControls places the Exclude history box, the .gitignore check
// box and two arrow buttons, and adds two window actions on Alt+Up and Alt+Down. goToDifference
// asks nextDifference for the row to select and uses status panel 0 for short notes.
// excludedEntriesHint turns each side's excluded count and first entry into text, and textOf
// decodes file-name bytes with Qt's file-name decoding.
QString textOf(const std::string &bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }
} // namespace

void TfrmMain::createExcludeControls(QWidget *commandBar) {
  auto *panel = new QWidget(commandBar);
  panel->setObjectName(QStringLiteral("pnlExclude"));
  // The panel is 66 pixels high so the box (y 18, height 22) and the check box under it (y 43,
  // height 20) both fit.
  panel->setGeometry(kExcludePanelLeft, 1, kExcludePanelWidth, 66);
  auto *label = new QLabel(QStringLiteral("Exclude"), panel);
  label->move(2, 3);
  excludeBox = new HistoryBox(panel);
  excludeBox->setObjectName(QStringLiteral("cboExclude"));
  excludeBox->setToolTip(QStringLiteral(
      "Names, masks or paths to leave out, separated by semicolons:\n"
      "node_modules;*.o matches at any depth, docs/*.tmp from the root,\n"
      "build/ only folders; !name takes an entry back in.\n"
      "Excluded folders are not read."));
  excludeBox->setGeometry(2, 18, 150, 22);
  gitignoreBox = new QCheckBox(QStringLiteral("Use .gitignore"), panel);
  gitignoreBox->setObjectName(QStringLiteral("chkGitignore"));
  gitignoreBox->setToolTip(QStringLiteral("The .gitignore files inside both folders exclude too"));
  gitignoreBox->setGeometry(2, 43, 120, 20);

  // The box spans x 2 to 152, so the arrow buttons at x 156 and 182, each 24 wide, sit on the same
  // row just to its right.
  const auto stepButton = [&](const char *name, const QString &hint, QStyle::StandardPixmap icon, int x) {
    auto *b = new QToolButton(panel);
    b->setObjectName(QLatin1String(name));
    b->setIcon(style()->standardIcon(icon));
    b->setToolTip(hint);
    b->setGeometry(x, 18, 24, 22);
    return b;
  };
  previousDifferenceButton =
      stepButton("btnPrevDiff", QStringLiteral("Previous Difference (Alt+Up)"), QStyle::SP_ArrowUp, 156);
  nextDifferenceButton =
      stepButton("btnNextDiff", QStringLiteral("Next Difference (Alt+Down)"), QStyle::SP_ArrowDown, 182);

  // The actions are added to the window itself, so their Alt+arrow keys are not tied to one child
  // widget.
  const auto stepAction = [&](const char *name, const QString &caption, QKeyCombination key) {
    auto *a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(key);
    addAction(a);
    return a;
  };
  previousDifferenceAction =
      stepAction("PreviousDifference1", QStringLiteral("Previous Difference"), Qt::ALT | Qt::Key_Up);
  nextDifferenceAction = stepAction("NextDifference1", QStringLiteral("Next Difference"), Qt::ALT | Qt::Key_Down);
  connect(previousDifferenceAction, &QAction::triggered, this, [this] { goToDifference(false); });
  connect(nextDifferenceAction, &QAction::triggered, this, [this] { goToDifference(true); });
  // A click triggers the action instead of calling goToDifference, so the key and the button run
  // the same handler.
  connect(previousDifferenceButton, &QToolButton::clicked, previousDifferenceAction, &QAction::trigger);
  connect(nextDifferenceButton, &QToolButton::clicked, nextDifferenceAction, &QAction::trigger);
}

void TfrmMain::goToDifference(bool forward) {
  if (running_)
    return;
  // The search starts from the current row, which is -1 when no valid row is current; no result
  // means no row differs.
  const std::optional<DifferenceStep> step = nextDifference(comparison_.grid(), currentGridRow(), forward);
  QString note;
  if (!step)
    note = QStringLiteral(" No differences");
  else if (step->wrapped)
    note = forward ? QStringLiteral(" Continued from the top") : QStringLiteral(" Continued from the bottom");
  if (step)
    selectGridRow(static_cast<int>(step->row));
  // steppingNoteShown_ records that panel 0 holds a stepping note instead of the run's text; a
  // plain step with no note shown leaves panel 0 untouched.
  if (!note.isEmpty()) {
    statusBar_->setPanelText(0, note);
    steppingNoteShown_ = true;
  } else if (steppingNoteShown_) {
    // The run's own text comes back once the note has been read.
    steppingNoteShown_ = false;
    statusBar_->setPanelText(0, textOf(runStatusText(comparison_.unreadableFolders().size(), comparison_.exclusionsUsed(),
                                                     comparison_.excludedEntries(Side::Left).count,
                                                     comparison_.excludedEntries(Side::Right).count)));
    showUnreadableFolders();
  }
}

QString TfrmMain::excludedEntriesHint() const {
  // With exclusions in use but nothing excluded on either side, the joined list is empty too.
  if (!comparison_.exclusionsUsed())
    return {};
  QStringList lines;
  for (const Side side : {Side::Left, Side::Right}) {
    const ExcludedEntries &excluded = comparison_.excludedEntries(side);
    // Example: 3 entries excluded on the left and none on the right give one line, naming the left
    // side's first entry.
    if (excluded.count > 0)
      lines << QStringLiteral("First excluded on the %1: %2")
                   .arg(side == Side::Left ? QStringLiteral("left") : QStringLiteral("right"), textOf(excluded.first));
  }
  return lines.join(u'\n');
}

} // namespace brisvane
