/*
 * Carries out the main window's settings commands on the host, the option controls, the registry
 * store, the preferences and the skin engine, and owns the table of saved set-ups. Saving reads
 * the comparison's roots and the option controls into a record; retrieving writes a chosen record
 * back into the controls with their signals blocked and then clears the grid. Preferences go
 * through a dialog whose OK handler saves them to the store and reloads them in the host, while
 * colour changes repaint the grid at once. Skins, help and About open their dialogs or topics over
 * the host window.
 */
#include "ui/commands/SettingsCommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>

#include "engine/Comparison.h"
#include "ui/app/HelpViewer.h"
#include "ui/app/TfrmAbout.h"
#include "ui/commands/CommandHost.h"
#include "ui/settings/SkinsInstall.h"
#include "ui/main/GridModel.h"
#include "ui/main/GridView.h"
#include "ui/main/OptionControls.h"
#include "ui/settings/Preferences.h"
#include "ui/settings/RegistryStore.h"
#include "ui/settings/SkinEngine.h"
#include "ui/settings/SkinsFolder.h"
#include "ui/settings/TfrmPreferences.h"
#include "ui/settings/TfrmSelectSkin.h"
#include "ui/settings/TfrmSkinMsg.h"
#include "ui/settings/TfrmSpecs.h"
#include "ui/widgets/HistoryBox.h"
#include "ui/widgets/MessageSink.h"

namespace brisvane {

namespace {
// The entry texts in order, so the set-ups dialog can name a record's filter and levels positions.
QStringList entriesOf(const QComboBox *box) {
  QStringList list;
  for (int i = 0; i < box->count(); ++i)
    list << box->itemText(i);
  return list;
}

// A stored position outside the box, such as 7 in a box of five entries or -1, selects the first
// entry.
int positionIn(const QComboBox *box, int position) { return position >= 0 && position < box->count() ? position : 0; }

QString shown(const std::string &bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

// Three cases: a copy was kept (copy not empty); no copy and the error names the set-ups file
// itself, so the file could not be read; or the copy failed on another path. An empty copy relies
// on copyError holding an error; one kept set-up gives the singular sentence.
QString specsDamageText(const QString &path, const SpecsDamage &damage) {
  const QString read = damage.kept == 1 ? QStringLiteral("1 saved set-up could be read")
                                        : QStringLiteral("%1 saved set-ups could be read").arg(damage.kept);
  if (!damage.copy.isEmpty())
    return QStringLiteral("The file of saved set-ups %1 is damaged. %2; the file as it was is kept in %3.")
        .arg(path, read, damage.copy);
  const Error &why = *damage.copyError;
  // The path is compared in the same byte form as the error's subject.
  if (why.subject == QFile::encodeName(path).toStdString())
    return QStringLiteral("The file of saved set-ups %1 could not be read: %2. It is not replaced.")
        .arg(path, QString::fromStdString(why.code.message()));
  return QStringLiteral("The file of saved set-ups %1 is damaged. %2, but no copy of the file could be kept "
                        "(%3: %4), so it is not replaced.")
      .arg(path, read, shown(why.subject), QString::fromStdString(why.code.message()));
}
} // namespace

SettingsCommands::SettingsCommands(CommandHost &host, OptionControls &options, RegistryStore &store,
                                   Preferences &prefs, SkinEngine &skins, QObject *parent)
    : QObject(parent), host_(host), options_(options), store_(store), prefs_(prefs), skinEngine_(skins) {
  // Qt's own dialog rather than the native one; a cancel gives an invalid colour, returned as
  // nothing. setColourPicker can replace this.
  colourPicker_ = [](QWidget *p, const QColor &initial) -> std::optional<QColor> {
    const QColor c = QColorDialog::getColor(initial, p, QString(), QColorDialog::DontUseNativeDialog);
    return c.isValid() ? std::optional(c) : std::nullopt;
  };
}

void SettingsCommands::loadSavedSetUps() {
  // No damage means nothing to tell.
  const std::optional<SpecsDamage> damage = specs_.load();
  if (!damage)
    return;
  // Told once the window is on the screen.
  QMetaObject::invokeMethod(
      this,
      [this, text = specsDamageText(specs_.path(), *damage)] { host_.messages().show(MessageKind::Warning, text); },
      Qt::QueuedConnection);
}

void SettingsCommands::saveSetUp() {
  MessageSink &messages = host_.messages();
  const Comparison &comparison = host_.comparison();
  SpecRecord record;
  // Each root comes from the comparison when it has one, else from the folder box's text, so a
  // set-up can be saved before any run.
  const std::string &leftRoot = comparison.LeftRoot(), &rightRoot = comparison.RightRoot();
  record.leftDir =
      leftRoot.empty() ? options_.leftFolderBox->currentText() : QFile::decodeName(QByteArray::fromStdString(leftRoot));
  record.rightDir = rightRoot.empty() ? options_.rightFolderBox->currentText()
                                      : QFile::decodeName(QByteArray::fromStdString(rightRoot));
  // With either folder empty nothing is appended or written.
  if (record.leftDir.isEmpty() || record.rightDir.isEmpty()) {
    messages.show(MessageKind::Error, QStringLiteral("You must select both directories before saving a specification."));
    return;
  }
  // The filter and levels are kept as positions in their boxes, narrowed to qint16; the exclude
  // text is trimmed.
  record.displayFilter = static_cast<qint16>(options_.displayFilterBox->currentIndex());
  record.filespec = options_.fileSpecBox->currentText();
  record.inclSub = options_.subfoldersBox->isChecked();
  record.levels = static_cast<qint16>(options_.levelsBox->currentIndex());
  record.exclude = options_.excludeBox->currentText().trimmed();
  record.gitignore = options_.gitignoreBox->isChecked();
  specs_.append(record);
  // The record stays in memory either way and is written again at close.
  if (specs_.save())
    messages.show(MessageKind::Information, QStringLiteral("Specification saved"));
  else
    messages.show(MessageKind::Error, QStringLiteral("Unable to save specification"));
}

void SettingsCommands::retrieveSetUp() {
  // An empty table gets an error and no dialog.
  if (specs_.isEmpty()) {
    host_.messages().show(MessageKind::Error, QStringLiteral("No specifications are saved"));
    return;
  }
  TfrmSpecs dialog(specs_, entriesOf(options_.displayFilterBox), entriesOf(options_.levelsBox), host_.messages(),
                   host_.window());
  if (dialog.exec() != QDialog::Accepted)
    return;
  const int row = dialog.currentRecord();
  // With no row chosen the controls are filled from a default-constructed record.
  const SpecRecord record = row >= 0 ? specs_.records().at(row) : SpecRecord{};
  {
    // Filling the controls starts no comparison.
    const QSignalBlocker q1(options_.leftFolderBox), q2(options_.rightFolderBox), q3(options_.displayFilterBox),
        q4(options_.fileSpecBox), q5(options_.subfoldersBox), q6(options_.levelsBox);
    options_.leftFolderBox->setEditText(record.leftDir);
    options_.rightFolderBox->setEditText(record.rightDir);
    options_.displayFilterBox->setCurrentIndex(positionIn(options_.displayFilterBox, record.displayFilter));
    options_.fileSpecBox->setEditText(record.filespec);
    options_.subfoldersBox->setChecked(record.inclSub);
    options_.levelsBox->setCurrentIndex(positionIn(options_.levelsBox, record.levels));
    // These two blockers end with q1 to q6 at the closing brace.
    const QSignalBlocker q7(options_.excludeBox), q8(options_.gitignoreBox);
    options_.excludeBox->setEditText(record.exclude);
    options_.gitignoreBox->setChecked(record.gitignore);
  }
  // Runs after the blockers have ended; the retrieved folders are read only at the next compare.
  host_.ClearGrid();
}

void SettingsCommands::editPreferences() {
  // Remembered before the dialog so a change of size unit can be told after it; sizes follow the
  // new unit only from the next comparison.
  const bool sizeInKB = prefs_.sizeInKB;
  TfrmPreferences dialog(prefs_, colourPicker_, host_.window());
  // Colours apply while the dialog is still open; the connection ends with the dialog.
  connect(&dialog, &TfrmPreferences::coloursChanged, this, [this] {
    host_.gridModel()->setColours(prefs_);
    host_.grid()->viewport()->update();
  });
  dialog.setOkHandler([this](const Preferences &chosen) {
    // The host reloads the preferences only when they were stored; the result goes back to the
    // dialog either way.
    Result<void> saved = chosen.saveInto(store_);
    if (saved)
      host_.LoadPreferences();
    return saved;
  });
  dialog.setMessageSink(&host_.messages());
  dialog.exec();
  if (prefs_.sizeInKB != sizeInKB)
    host_.messages().show(
        MessageKind::Information,
        QStringLiteral("The change in file size display will take effect the next time you do a comparison."));
}

void SettingsCommands::selectSkin() {
  // The skins folder lies under the temporary folder; the chosen name is joined to the same path
  // below.
  TfrmSelectSkin selector(skinsFolderPath(tempFolder()), host_.window());
  connect(&selector, &TfrmSelectSkin::skinChosen, this, [this](const QString &skinName) {
    skinEngine_.setSkinFile(skinsFolderPath(tempFolder()) + u'/' + skinName);
    skinEngine_.switchOn();
    // Remembered for later starts; a store that cannot be written keeps
    // the skin for this run only.
    store_.createKey(kProgramKey);
    store_.writeText(kProgramKey, QStringLiteral("Skin"), skinName);
    static_cast<void>(store_.save());
  });
  selector.exec();
}

bool SettingsCommands::showSkinNotice() {
  TfrmSkinMsg notice(host_.window());
  // Whether the notice is suppressed is kept under "TfrmSkinMsg" below the program key.
  return showUnlessSuppressed(notice, "TfrmSkinMsg", store_, kProgramKey);
}

void SettingsCommands::showHelpContents() {
  // F1 reaches this command from the main window's tool windows too (Find
  // File): they get their own topic.
  const QWidget *active = QApplication::activeWindow();
  // No active window, or the main one, gives the contents topic.
  showHelpTopic(active && active != host_.window() ? helpTopicOf(active) : help_topic::Contents);
}

void SettingsCommands::showAbout() {
  TfrmAbout about(host_.window());
  about.exec();
}

} // namespace brisvane
