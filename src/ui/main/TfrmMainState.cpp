// The main window's remembered state: folder and file specification lists,
// "Include subdirectories", the depth, and the window's placement, under
// "Software\Holtmere\Brisvane\frmMain".
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include "ui/widgets/HistoryBox.h"
#include "ui/settings/StoredShapes.h"
#include "ui/commands/SettingsCommands.h"
#include "ui/main/TfrmMain.h"
#include "ui/settings/WindowPlacement.h"

namespace brisvane {

namespace {

// For example, subKey("chkSub") gives this key followed by "\chkSub".
const QString kFormKey = QStringLiteral("Software\\Holtmere\\Brisvane\\frmMain");
QString subKey(const char *path) { return kFormKey + u'\\' + QLatin1String(path); }

// Falls back to 1024x768 when there is no primary screen.
QSize screenSize() {
  const QScreen *screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().size() : QSize(1024, 768);
}

// Values are stored unsigned and read back through qint32, so a left edge of -10 saved as
// 0xFFFFFFF6 comes back as -10. A missing value, or a value stored as another type, gives -1.
int storedInt(const RegistryStore &store, const char *name) {
  const auto v = store.readInteger(kFormKey, QLatin1String(name));
  return v ? static_cast<int>(static_cast<qint32>(*v)) : -1;
}

} // namespace

void TfrmMain::restoreWindowState() {
  // When a list is missing or cannot be decoded, the box and its history are left as they are. The
  // blocker keeps the box's change signals quiet while it is refilled. The box shows each item
  // through QFile::decodeName, while the history keeps the raw bytes.
  auto restoreList = [this](QComboBox *box, const char *path, History *history) {
    const auto value = store_.readBinary(subKey(path), QStringLiteral("Strings"));
    const auto items = value ? decodeStringList(*value) : std::nullopt;
    if (!items)
      return;
    const QSignalBlocker quiet(box);
    box->clear();
    for (const std::string &item : *items)
      box->addItem(QFile::decodeName(QByteArray::fromStdString(item)));
    if (history)
      history->assign(*items);
  };
  restoreList(options_.leftFolderBox, "cboDir1\\Items", &comparison_.folderHistory(Side::Left));
  restoreList(options_.rightFolderBox, "cboDir2\\Items", &comparison_.folderHistory(Side::Right));
  // Only the exact texts "True" and "False" change the box. Any other text leaves it as it was.
  if (const auto checked = store_.readText(subKey("chkSub"), QStringLiteral("Checked"))) {
    if (*checked == QLatin1String("True") || *checked == QLatin1String("False"))
      options_.subfoldersBox->setChecked(*checked == QLatin1String("True"));
  }
  // readInteger is unsigned, so the check alone limits the index to 0 through 8.
  if (const auto level = store_.readInteger(subKey("cboLevels"), QStringLiteral("ItemIndex")); level && *level <= 8) {
    const QSignalBlocker quiet(options_.levelsBox);
    options_.levelsBox->setCurrentIndex(static_cast<int>(*level));
  }
  {
    // restoreList clears the box, so the edit text shown before the restore is kept here and put
    // back afterwards.
    const QString text = options_.fileSpecBox->currentText();
    restoreList(options_.fileSpecBox, "cboFilespec\\Items", &comparison_.filespecHistory());
    const QSignalBlocker quiet(options_.fileSpecBox);
    options_.fileSpecBox->setEditText(text);
  }
  {
    restoreList(options_.excludeBox, "cboExclude\\Items", &comparison_.excludeHistory());
    const QSignalBlocker quiet(options_.excludeBox);
    options_.excludeBox->setEditText(QString()); // each start compares everything until asked otherwise
  }
  // Unlike chkSub, any text other than "True" unchecks this box.
  if (const auto checked = store_.readText(subKey("chkGitignore"), QStringLiteral("Checked")))
    options_.gitignoreBox->setChecked(*checked == QLatin1String("True"));

  // Missing position and size values reach placeWindow as -1, and a missing ScreenRes as an empty
  // text, along with the window's current size and the screen size.
  StoredPlacement stored;
  stored.left = storedInt(store_, "Left");
  stored.top = storedInt(store_, "Top");
  stored.width = storedInt(store_, "Width");
  stored.height = storedInt(store_, "Height");
  stored.screenRes = store_.readText(kFormKey, QStringLiteral("ScreenRes")).value_or(QString());
  setGeometry(placeWindow(stored, QRect(QPoint(0, 0), size()), screenSize()));
  // showRestored reads this: 2 maximizes, 1 minimizes, and anything else, -1 included, shows the
  // window normally.
  restoredState_ = storedInt(store_, "State");
}

void TfrmMain::showRestored() {
  settings_->showSkinNotice(); // before the window becomes visible
  if (restoredState_ == 2)
    showMaximized();
  else if (restoredState_ == 1)
    showMinimized();
  else
    show();
}

void TfrmMain::saveWindowState() {
  // Writes at most once per run, and only after the window has been shown, so a window that never
  // appeared stores nothing.
  if (stateSaved_ || !shownOnce_)
    return;
  stateSaved_ = true;
  // The lists are the run's histories; they keep the folder names' bytes.
  store_.writeBinary(subKey("cboDir1\\Items"), QStringLiteral("Strings"),
                     encodeStringList(comparison_.folderHistory(Side::Left).items()));
  store_.writeBinary(subKey("cboDir2\\Items"), QStringLiteral("Strings"),
                     encodeStringList(comparison_.folderHistory(Side::Right).items()));
  store_.writeText(subKey("chkSub"), QStringLiteral("Checked"),
                   options_.subfoldersBox->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
  // An empty selection (-1) would be stored as 0xFFFFFFFF, which the <= 8 check in
  // restoreWindowState rejects.
  store_.writeInteger(subKey("cboLevels"), QStringLiteral("ItemIndex"), static_cast<quint32>(options_.levelsBox->currentIndex()));
  store_.writeBinary(subKey("cboFilespec\\Items"), QStringLiteral("Strings"),
                     encodeStringList(comparison_.filespecHistory().items()));
  store_.writeBinary(subKey("cboExclude\\Items"), QStringLiteral("Strings"),
                     encodeStringList(comparison_.excludeHistory().items()));
  store_.writeText(subKey("chkGitignore"), QStringLiteral("Checked"),
                   options_.gitignoreBox->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));

  const bool special = isMaximized() || isMinimized();
  // A maximized or minimized window stores its normal geometry, so the next start restores that
  // size. When the normal geometry is invalid, the current geometry is used.
  const QRect normal = special && normalGeometry().isValid() ? normalGeometry() : geometry();
  store_.writeInteger(kFormKey, QStringLiteral("Left"), static_cast<quint32>(normal.left()));
  store_.writeInteger(kFormKey, QStringLiteral("Top"), static_cast<quint32>(normal.top()));
  store_.writeInteger(kFormKey, QStringLiteral("Width"), static_cast<quint32>(normal.width()));
  store_.writeInteger(kFormKey, QStringLiteral("Height"), static_cast<quint32>(normal.height()));
  store_.writeBinary(kFormKey, QStringLiteral("MainForm"), encodeFlag(true));
  // Minimized is tested first. The codes match those that showRestored reads.
  store_.writeInteger(kFormKey, QStringLiteral("State"), isMinimized() ? 1u : isMaximized() ? 2u : 0u);
  store_.writeText(kFormKey, QStringLiteral("ScreenRes"), screenResText(screenSize()));
  // MRUList is always written empty.
  store_.writeBinary(kFormKey, QStringLiteral("MRUList"), emptyCommaText());
  static_cast<void>(store_.save()); // a store that cannot be written loses the state silently
}

} // namespace brisvane
