// The main window's boxes that hold a comparison's inputs and its sort
// order. The window creates them; the command families read and fill them.
// Their object names are the designer's names (the stored settings and the
// tests find them by those).
#pragma once

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace brisvane {

class HistoryBox;

struct OptionControls {
  HistoryBox *leftFolderBox = nullptr, *rightFolderBox = nullptr; // cboDir1, cboDir2
  HistoryBox *fileSpecBox = nullptr;                              // cboFilespec
  HistoryBox *excludeBox = nullptr;                               // cboExclude
  QComboBox *displayFilterBox = nullptr;                          // cboDisplay
  QComboBox *levelsBox = nullptr;                                 // cboLevels
  QCheckBox *subfoldersBox = nullptr;                             // chkSub
  QCheckBox *gitignoreBox = nullptr;                              // chkGitignore
  QComboBox *sortOrderBox = nullptr;                              // cboSort
  QRadioButton *ascendingButton = nullptr, *descendingButton = nullptr;
};

} // namespace brisvane
