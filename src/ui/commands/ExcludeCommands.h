// The exclusions of the main window (the Exclude box, "Use .gitignore" and
// the hint of what a run left out) and the commands that go to the next or
// previous row that differs.
#pragma once

#include <QObject>

class QAction;
class QToolButton;
class QWidget;

namespace brisvane {

class CommandHost;
class Comparison;
struct OptionControls;

enum class StepDirection { Previous, Next };

class ExcludeCommands final : public QObject {
  Q_OBJECT
public:
  // Where the Exclude panel sits in the command bar, right of the options.
  static constexpr int kPanelLeft = 797, kPanelWidth = 208;

  ExcludeCommands(CommandHost &host, OptionControls &options, QObject *parent);

  // Makes the Exclude panel in the command bar (the Exclude box and the
  // check box go into `options`) and the stepping keys on the window.
  void createControls(QWidget *commandBar);

  // Selects the next or previous row that differs; says so in status panel
  // 0 when it wraps round or there is none.
  void goToDifference(StepDirection direction);

private:
  CommandHost &host_;
  OptionControls &options_;
  QToolButton *previousDifferenceButton = nullptr, *nextDifferenceButton = nullptr;
  QAction *previousDifferenceAction = nullptr, *nextDifferenceAction = nullptr;
  bool steppingNoteShown_ = false; // status panel 0 shows a wrap note instead of the run's text
};

// The hint of what a run left out: the first excluded entry of each side.
QString excludedEntriesHint(const Comparison &comparison);

} // namespace brisvane
