// The main window's saved set-ups, skins and help commands.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>

#include "ui/widgets/HistoryBox.h"
#include "ui/app/HelpViewer.h"
#include "ui/widgets/MessageSink.h"
#include "ui/commands/RunAndWait.h"
#include "ui/settings/SkinEngine.h"
#include "ui/settings/SkinsFolder.h"
#include "ui/main/TfrmMain.h"
#include "ui/settings/TfrmSelectSkin.h"
#include "ui/settings/TfrmSkinMsg.h"
#include "ui/settings/TfrmSpecs.h"

namespace brisvane {

namespace {
// The entries are copied as texts for the set-ups dialog, which shows each record's filter and
// levels by name.
QStringList entriesOf(const QComboBox *box) {
  QStringList list;
  for (int i = 0; i < box->count(); ++i)
    list << box->itemText(i);
  return list;
}

// An out-of-range position falls back to the first entry; for example a saved levels index of 7 in
// a five-entry box, or -1, gives 0.
int positionIn(const QComboBox *box, int position) { return position >= 0 && position < box->count() ? position : 0; }

QString shown(const std::string &bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

// A kept copy means the file was damaged but a copy exists. Otherwise copyError decides: if its
// subject is the set-ups file itself, that file could not be read at all; if not, the copy could
// not be made. kept chooses the singular or plural wording.
QString specsDamageText(const QString &path, const SpecsDamage &damage) {
  const QString read = damage.kept == 1 ? QStringLiteral("1 saved set-up could be read")
                                        : QStringLiteral("%1 saved set-ups could be read").arg(damage.kept);
  if (!damage.copy.isEmpty())
    return QStringLiteral("The file of saved set-ups %1 is damaged. %2; the file as it was is kept in %3.")
        .arg(path, read, damage.copy);
  const Error &why = *damage.copyError;
  if (why.subject == QFile::encodeName(path).toStdString())
    return QStringLiteral("The file of saved set-ups %1 could not be read: %2. It is not replaced.")
        .arg(path, QString::fromStdString(why.code.message()));
  return QStringLiteral("The file of saved set-ups %1 is damaged. %2, but no copy of the file could be kept "
                        "(%3: %4), so it is not replaced.")
      .arg(path, read, shown(why.subject), QString::fromStdString(why.code.message()));
}
} // namespace

void TfrmMain::loadSavedSetUps() {
  // load returns a value only when something went wrong; the warning text is built now and
  // captured by value for the queued call.
  const std::optional<SpecsDamage> damage = specs_.load();
  if (!damage)
    return;
  // Told once the window is on the screen.
  QMetaObject::invokeMethod(
      this, [this, text = specsDamageText(specs_.path(), *damage)] { messages_->show(MessageKind::Warning, text); },
      Qt::QueuedConnection);
}

void TfrmMain::SaveSpecification1Click() {
  SpecRecord record;
  // The roots of the last comparison are preferred; when no run has set them, the typed folder
  // texts are used instead.
  const std::string &leftRoot = comparison_.LeftRoot(), &rightRoot = comparison_.RightRoot();
  record.leftDir = leftRoot.empty() ? leftFolderBox->currentText() : QFile::decodeName(QByteArray::fromStdString(leftRoot));
  record.rightDir =
      rightRoot.empty() ? rightFolderBox->currentText() : QFile::decodeName(QByteArray::fromStdString(rightRoot));
  if (record.leftDir.isEmpty() || record.rightDir.isEmpty()) {
    messages_->show(MessageKind::Error, QStringLiteral("You must select both directories before saving a specification."));
    return;
  }
  // The filter and levels are stored as box positions, which positionIn checks again when they are
  // read back.
  record.displayFilter = static_cast<qint16>(displayFilterBox->currentIndex());
  record.filespec = fileSpecBox->currentText();
  record.inclSub = subfoldersBox->isChecked();
  record.levels = static_cast<qint16>(levelsBox->currentIndex());
  record.exclude = excludeBox->currentText().trimmed();
  record.gitignore = gitignoreBox->isChecked();
  // The record is appended before saving, so a failed save still leaves it in the list.
  specs_.append(record);
  // The record stays in memory either way and is written again at close.
  if (specs_.save())
    messages_->show(MessageKind::Information, QStringLiteral("Specification saved"));
  else
    messages_->show(MessageKind::Error, QStringLiteral("Unable to save specification"));
}

void TfrmMain::RetrieveSpecification1Click() {
  if (specs_.isEmpty()) {
    messages_->show(MessageKind::Error, QStringLiteral("No specifications are saved"));
    return;
  }
  TfrmSpecs dialog(specs_, entriesOf(displayFilterBox), entriesOf(levelsBox), *messages_, this);
  if (dialog.exec() != QDialog::Accepted)
    return;
  const int row = dialog.currentRecord();
  // A negative row gives a default record, so the controls are emptied.
  const SpecRecord record = row >= 0 ? specs_.records().at(row) : SpecRecord{};
  {
    // Filling the controls starts no comparison.
    const QSignalBlocker q1(leftFolderBox), q2(rightFolderBox), q3(displayFilterBox), q4(fileSpecBox), q5(subfoldersBox), q6(levelsBox);
    leftFolderBox->setEditText(record.leftDir);
    rightFolderBox->setEditText(record.rightDir);
    displayFilterBox->setCurrentIndex(positionIn(displayFilterBox, record.displayFilter));
    fileSpecBox->setEditText(record.filespec);
    subfoldersBox->setChecked(record.inclSub);
    levelsBox->setCurrentIndex(positionIn(levelsBox, record.levels));
    // These blockers last to the end of the block like the others, so neither exclude control
    // fires a handler.
    const QSignalBlocker q7(excludeBox), q8(gitignoreBox);
    excludeBox->setEditText(record.exclude);
    gitignoreBox->setChecked(record.gitignore);
  }
  // The grid is cleared so it does not show results that no longer match the restored controls;
  // ClearGrid does nothing while a run is going.
  ClearGrid();
}

void TfrmMain::SelectSkin1Click() {
  TfrmSelectSkin selector(skinsFolderPath(tempFolder()), this);
  connect(&selector, &TfrmSelectSkin::skinChosen, this, [this](const QString &skinName) {
    // The skin file path is the skins folder plus '/' plus the chosen name; the skin is set before
    // it is switched on.
    skinEngine_->setSkinFile(skinsFolderPath(tempFolder()) + u'/' + skinName);
    skinEngine_->switchOn();
    // Remembered for later starts; a store that cannot be written keeps
    // the skin for this run only.
    store_.createKey(kProgramKey);
    store_.writeText(kProgramKey, QStringLiteral("Skin"), skinName);
    // The save result is ignored on purpose.
    static_cast<void>(store_.save());
  });
  selector.exec();
}

bool TfrmMain::showSkinNotice() {
  TfrmSkinMsg notice(this);
  // The notice's result is returned, and the notice is skipped when the store marks it suppressed
  // under the "TfrmSkinMsg" name.
  return showUnlessSuppressed(notice, "TfrmSkinMsg", store_, kProgramKey);
}

void TfrmMain::Contents1Click() {
  // F1 reaches this command from the main window's tool windows too (Find
  // File): they get their own topic.
  const QWidget *active = QApplication::activeWindow();
  // With no active window, or the main window itself active, the general contents topic is shown.
  showHelpTopic(active && active != this ? helpTopicOf(active) : help_topic::Contents);
}

} // namespace brisvane
