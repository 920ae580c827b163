// What a command family reaches of the main window: the comparison and its
// grid, the status bar, the run state and the few window steps every family
// shares. The window implements it; a family holds this, the controls it
// works on and the state it alone needs, so it can be read (and tested)
// without the other families.
#pragma once

#include <QString>

#include "engine/DisplayFormat.h"
#include "engine/Side.h"

class QWidget;

namespace brisvane {

class Comparison;
class GridModel;
class GridView;
class MessageSink;
class StatusPanels;
class StatusRelay;
struct Preferences;

class CommandHost {
public:
  // The window: the parent of every dialog a command opens.
  virtual QWidget *window() = 0;
  virtual Comparison &comparison() = 0;
  virtual GridView *grid() const = 0;
  virtual GridModel *gridModel() const = 0;
  virtual StatusPanels *statusBarPanels() const = 0;
  // Status texts from worker threads.
  virtual StatusRelay &statusRelay() = 0;
  virtual MessageSink &messages() = 0;
  virtual const Preferences &preferences() const = 0;
  // How the grid shows sizes and dates.
  virtual const DisplayFormat &displayFormat() const = 0;
  virtual Side ActiveSide() const = 0;

  // A comparison, re-read, sort or content check is running.
  virtual bool isRunning() const = 0;
  // ... or file work or a report is running.
  virtual bool commandsBlocked() const = 0;
  // Marks a check of the rows as running: the commands that would change
  // the rows rest meanwhile.
  virtual void setRunning(bool running) = 0;
  // Rests every command of the window while files or a report are being
  // written.
  virtual void setFileWorkBusy(bool busy) = 0;
  // Closes the window (soon) when Close was asked while the work ran.
  virtual void closeIfAskedDuringWork() = 0;

  virtual int currentGridRow() const = 0;
  virtual void selectGridRow(int row) = 0;
  virtual void ClearGrid() = 0;
  // The text of a side's totals panel.
  virtual QString totalsPanelText(Side side) const = 0;
  // The status hint of the run: the folders it could not read and what it left out.
  virtual void showUnreadableFolders() = 0;
  // Reads the preferences again from the store and applies them.
  virtual void LoadPreferences() = 0;

protected:
  ~CommandHost() = default;
};

} // namespace brisvane
