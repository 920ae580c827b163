// The start-up notice that points to the skin selector, and the behaviour
// of every notice with a check box against showing it again.
#pragma once

#include <QDialog>

class QCheckBox;

namespace brisvane {

class RegistryStore;

class TfrmSkinMsg final : public QDialog {
  Q_OBJECT
public:
  explicit TfrmSkinMsg(QWidget *parent = nullptr);
};

// Shows the notice modally unless its flag "DontShow" under
// storageKey\<class name> reads as not 0; adds the check box
// "&Don't show this message again" and writes its state (1 or 0) after
// the notice closes. Returns whether the notice was shown.
bool showUnlessSuppressed(QDialog &notice, const char *className, RegistryStore &store, const QString &storageKey);

} // namespace brisvane
