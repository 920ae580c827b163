/*
 * Builds the Exclude panel of the command bar and the stepping between rows that differ, and
 * composes the hint of what a run excluded. createControls stores the Exclude box and the
 * .gitignore check box in the OptionControls it was given, not in members of its own, and makes
 * the stepping buttons and actions. Buttons trigger the actions and the actions call
 * goToDifference, so key and click share one path. goToDifference may replace status panel 0 with
 * a note and puts the run's text back on the first later step that needs no note.
 */
#include "ui/commands/ExcludeCommands.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

#include "engine/Comparison.h"
#include "texts/RunStatusText.h"
#include "ui/commands/CommandHost.h"
#include "ui/main/OptionControls.h"
#include "ui/main/StatusPanels.h"
#include "ui/widgets/HistoryBox.h"

namespace brisvane {

namespace {
QString textOf(const std::string &bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }
} // namespace

ExcludeCommands::ExcludeCommands(CommandHost &host, OptionControls &options, QObject *parent)
    : QObject(parent), host_(host), options_(options) {}

// Geometry is absolute, in pixels of the command bar; the box and check box are created here, so
// they exist only after this call.
void ExcludeCommands::createControls(QWidget *commandBar) {
  QWidget *window = host_.window();
  auto *panel = new QWidget(commandBar);
  panel->setObjectName(QStringLiteral("pnlExclude"));
  panel->setGeometry(kPanelLeft, 1, kPanelWidth, 66);
  auto *label = new QLabel(QStringLiteral("Exclude"), panel);
  label->move(2, 3);
  options_.excludeBox = new HistoryBox(panel);
  options_.excludeBox->setObjectName(QStringLiteral("cboExclude"));
  options_.excludeBox->setToolTip(QStringLiteral(
      "Names, masks or paths to leave out, separated by semicolons:\n"
      "node_modules;*.o matches at any depth, docs/*.tmp from the root,\n"
      "build/ only folders; !name takes an entry back in.\n"
      "Excluded folders are not read."));
  options_.excludeBox->setGeometry(2, 18, 150, 22);
  options_.gitignoreBox = new QCheckBox(QStringLiteral("Use .gitignore"), panel);
  options_.gitignoreBox->setObjectName(QStringLiteral("chkGitignore"));
  options_.gitignoreBox->setToolTip(QStringLiteral("The .gitignore files inside both folders exclude too"));
  options_.gitignoreBox->setGeometry(2, 43, 120, 20);

  // Icons come from the window's style, so they follow the platform theme.
  const auto stepButton = [&](const char *name, const QString &hint, QStyle::StandardPixmap icon, int x) {
    auto *b = new QToolButton(panel);
    b->setObjectName(QLatin1String(name));
    b->setIcon(window->style()->standardIcon(icon));
    b->setToolTip(hint);
    b->setGeometry(x, 18, 24, 22);
    return b;
  };
  previousDifferenceButton =
      stepButton("btnPrevDiff", QStringLiteral("Previous Difference (Alt+Up)"), QStyle::SP_ArrowUp, 156);
  nextDifferenceButton =
      stepButton("btnNextDiff", QStringLiteral("Next Difference (Alt+Down)"), QStyle::SP_ArrowDown, 182);

  // The actions are added to the window, so their shortcuts work wherever focus is inside it.
  const auto stepAction = [&](const char *name, const QString &caption, QKeyCombination key) {
    auto *a = new QAction(caption, window);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(key);
    window->addAction(a);
    return a;
  };
  previousDifferenceAction =
      stepAction("PreviousDifference1", QStringLiteral("Previous Difference"), Qt::ALT | Qt::Key_Up);
  nextDifferenceAction = stepAction("NextDifference1", QStringLiteral("Next Difference"), Qt::ALT | Qt::Key_Down);
  connect(previousDifferenceAction, &QAction::triggered, this, [this] { goToDifference(StepDirection::Previous); });
  connect(nextDifferenceAction, &QAction::triggered, this, [this] { goToDifference(StepDirection::Next); });
  // A click triggers the action rather than calling goToDifference itself, keeping one handler for
  // click and key.
  connect(previousDifferenceButton, &QToolButton::clicked, previousDifferenceAction, &QAction::trigger);
  connect(nextDifferenceButton, &QToolButton::clicked, nextDifferenceAction, &QAction::trigger);
}

void ExcludeCommands::goToDifference(StepDirection direction) {
  // While a run is active the rows may change, so stepping is ignored.
  if (host_.isRunning())
    return;
  const bool forward = direction == StepDirection::Next;
  const Comparison &comparison = host_.comparison();
  // Searches from the current row in the chosen direction; `wrapped` is set when the search passed
  // the end and went on from the other end.
  const std::optional<DifferenceStep> step = nextDifference(comparison.grid(), host_.currentGridRow(), forward);
  QString note;
  if (!step)
    note = QStringLiteral(" No differences");
  else if (step->wrapped)
    note = forward ? QStringLiteral(" Continued from the top") : QStringLiteral(" Continued from the bottom");
  // Without a difference the selection stays where it is; only the note is shown.
  if (step)
    host_.selectGridRow(static_cast<int>(step->row));
  StatusPanels *status = host_.statusBarPanels();
  if (!note.isEmpty()) {
    status->setPanelText(0, note);
    steppingNoteShown_ = true;
  } else if (steppingNoteShown_) {
    // The run's own text comes back once the note has been read.
    steppingNoteShown_ = false;
    // The restored text is built again from the comparison's counts of unreadable folders and
    // excluded entries, then the unreadable-folder hint is reshown.
    status->setPanelText(0, textOf(runStatusText(comparison.unreadableFolders().size(), comparison.exclusionsUsed(),
                                                 comparison.excludedEntries(Side::Left).count,
                                                 comparison.excludedEntries(Side::Right).count)));
    host_.showUnreadableFolders();
  }
}

// Empty when the run used no exclusions, and also when it used some but neither side excluded
// anything; otherwise one line per side that excluded entries, left before right, joined by
// newlines.
QString excludedEntriesHint(const Comparison &comparison) {
  if (!comparison.exclusionsUsed())
    return {};
  QStringList lines;
  for (const Side side : {Side::Left, Side::Right}) {
    const ExcludedEntries &excluded = comparison.excludedEntries(side);
    if (excluded.count > 0)
      lines << QStringLiteral("First excluded on the %1: %2")
                   .arg(side == Side::Left ? QStringLiteral("left") : QStringLiteral("right"), textOf(excluded.first));
  }
  return lines.join(u'\n');
}

} // namespace brisvane
