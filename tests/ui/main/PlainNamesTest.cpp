// File and folder names that look like markup are shown exactly as they are
// in every window that shows a name or a path: labels, strips, hints,
// titles, message boxes and the pane hints of the image viewer.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QWindow>

#include <memory>

#include "UiTestFiles.h"
#include "UiTestMain.h"
#include "engine/GridLayout.h"
#include "ui/main/GridModel.h"
#include "ui/main/GridView.h"
#include "ui/content/ImagePane.h"
#include "ui/widgets/MessageSink.h"
#include "ui/settings/SpecsTable.h"
#include "ui/content/TfrmCompare.h"
#include "ui/fileops/TfrmEmptyDir.h"
#include "ui/fileops/TfrmFileDate.h"
#include "ui/content/TfrmImageView.h"
#include "ui/main/TfrmMain.h"
#include "ui/fileops/TfrmProperties.h"
#include "ui/fileops/TfrmRename.h"
#include "ui/settings/TfrmSpecs.h"

using namespace brisvane;

namespace {

// Names a user may meet. A name cannot hold '/', so "<b>bold</b>.txt" is a
// file "b>.txt" in a folder "<b>bold<", and shows as that relative path.
const QStringList kHostile = {
    QStringLiteral("<b>bold</b>.txt"),
    QStringLiteral("<img src=x onerror=alert(1)>.txt"),
    QStringLiteral("<h1>BIG <i>pic.png"),
    QStringLiteral("a&amp;b.txt"),
    QStringLiteral("mark[*]ed.txt"),
};

// What a label, hint or box shows of a text in a format: markup is read
// as markup wherever Qt takes the text for rich text.
QString shown(const QString &text, Qt::TextFormat format) {
  const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
  return rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// Every label of the window that holds the name shows it as it is, and at
// least one does.
void verifyLabelsShow(const QWidget *window, const QString &name) {
  int holding = 0;
  for (const QLabel *label : window->findChildren<QLabel *>()) {
    if (!label->text().contains(name))
      continue;
    ++holding;
    QVERIFY2(shown(label->text(), label->textFormat()).contains(name),
             qPrintable(label->objectName() + ": " + shown(label->text(), label->textFormat())));
  }
  QVERIFY2(holding > 0, qPrintable(window->metaObject()->className() + QStringLiteral(" shows no ") + name));
}

// The hint the widget shows at a point, as the user reads it.
QString hintAt(QWidget *widget, const QPoint &at) {
  QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
  QApplication::sendEvent(widget, &help);
  return QToolTip::isVisible() ? shown(QToolTip::text(), Qt::AutoText) : QString();
}

} // namespace

class PlainNamesTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void contentWindowsShowNamesAsTheyAre();
  void fileDialogsShowNamesAsTheyAre();
  void gridHintsAndMessagesShowNamesAsTheyAre();
  void savedSetUpHintsShowFoldersAsTheyAre();

private:
  QString left_, right_;
};

void PlainNamesTest::initTestCase() {
  left_ = QDir::tempPath() + QStringLiteral("/left");
  right_ = QDir::tempPath() + QStringLiteral("/right");
  for (const QString &name : kHostile) {
    uitest::writeFile(left_ + u'/' + name, "left\n");
    uitest::writeFile(right_ + u'/' + name, "right\n");
  }
}

void PlainNamesTest::contentWindowsShowNamesAsTheyAre() {
  for (const QString &name : kHostile) {
    TfrmCompare compare((left_ + u'/' + name).toStdString(), (right_ + u'/' + name).toStdString());
    compare.show();
    QVERIFY(QTest::qWaitForWindowExposed(&compare));
    verifyLabelsShow(&compare, name);

    // The viewer names both files in its strips, and in the hint of a pane
    // whose picture cannot be shown.
    TfrmImageView viewer(left_ + u'/' + name, right_ + u'/' + name);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    verifyLabelsShow(&viewer, name);
    QTRY_VERIFY(!viewer.leftPane()->isLoading());
    QVERIFY(viewer.leftPane()->hint().contains(left_ + u'/' + name));
  }
}

void PlainNamesTest::fileDialogsShowNamesAsTheyAre() {
  uitest::RecordingSink sink;
  for (const QString &name : kHostile) {
    const QString path = left_ + u'/' + name;
    TfrmRename rename(path, {});
    verifyLabelsShow(&rename, name);
    TfrmProperties properties(QFile::encodeName(path).toStdString());
    verifyLabelsShow(&properties, name);
    // The title the system shows, after Qt has read its "[*]".
    properties.show();
    QVERIFY(QTest::qWaitForWindowExposed(&properties));
    QCOMPARE(properties.windowHandle()->title(), QFileInfo(path).fileName() + QStringLiteral(" Properties"));
    TfrmFileDate dates(QStringLiteral("the file ") + path);
    verifyLabelsShow(&dates, name);
    TfrmEmptyDir empty(false, QFile::encodeName(left_ + u'/' + name + u'/').toStdString(), {}, {}, &sink);
    verifyLabelsShow(&empty, name);
  }
}

void PlainNamesTest::gridHintsAndMessagesShowNamesAsTheyAre() {
  uitest::RecordingSink sink;
  TfrmMain window;
  window.setMessageSink(&sink);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  window.findChild<QComboBox *>(QStringLiteral("cboDir1"))->setEditText(left_);
  window.findChild<QComboBox *>(QStringLiteral("cboDir2"))->setEditText(right_);
  window.findChild<QCheckBox *>(QStringLiteral("chkSub"))->setChecked(true);
  QSignalSpy finished(&window, &TfrmMain::comparisonFinished);
  window.runCommands().RunComparison();
  if (window.isRunning())
    QVERIFY(finished.wait(20000));
  GridModel *model = window.gridModel();
  GridView *grid = window.grid();
  QCOMPARE(model->rowCount(), kHostile.size());
  grid->setColumnWidth(col::LeftName, 30); // every name is cut: hovering shows it whole
  for (int r = 0; r < model->rowCount(); ++r) {
    const QString name = model->cellString(r, col::LeftName);
    QVERIFY(kHostile.contains(name));
    const QRect cell = grid->visualRect(model->index(r, col::LeftName));
    QCOMPARE(hintAt(grid->viewport(), cell.center()), name);
  }

  // A message box shows the name as it is.
  for (const QString &name : kHostile) {
    QString boxText;
    QTimer::singleShot(0, [&] {
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      QVERIFY(box);
      const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
      boxText = shown(label->text(), label->textFormat());
      box->accept();
    });
    MessageBoxSink(&window).show(MessageKind::Information, QStringLiteral("Files %1 are identical").arg(name));
    QCOMPARE(boxText, QStringLiteral("Files %1 are identical").arg(name));
  }
}

void PlainNamesTest::savedSetUpHintsShowFoldersAsTheyAre() {
  SpecsTable table(QDir::tempPath() + QStringLiteral("/Specs.dat"));
  for (const QString &name : kHostile)
    table.append({left_ + u'/' + name, right_ + u'/' + name, 0, name, false, 0});
  uitest::RecordingSink sink;
  TfrmSpecs dialog(table, {QStringLiteral("All Files")}, {QStringLiteral("All")}, sink, nullptr);
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  auto *grid = dialog.findChild<QTableView *>(QStringLiteral("gridSpecs"));
  QVERIFY(grid);
  for (int r = 0; r < kHostile.size(); ++r)
    for (int c : {0, 1, 3}) {
      const QModelIndex index = grid->model()->index(r, c);
      grid->scrollTo(index);
      const QString expected = index.data(Qt::DisplayRole).toString();
      QCOMPARE(shown(index.data(Qt::ToolTipRole).toString(), Qt::AutoText), expected);
    }
}

BRISVANE_UI_TEST_MAIN(PlainNamesTest)
#include "PlainNamesTest.moc"
