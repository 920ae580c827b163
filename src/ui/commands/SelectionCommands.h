// The Selections menu: the check marks of the active side set by a rule,
// by file specification, or by comparing the contents of every pair on a
// worker while the window keeps painting.
#pragma once

#include <QObject>

#include "selection/Selection.h"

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

private:
  CommandHost &host_;
  ContentCheckRunner *contentCheck_ = nullptr;
};

} // namespace brisvane
