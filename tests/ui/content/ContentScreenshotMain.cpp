// brisvane_content_screenshot FILE1 FILE2 PICTURE1 PICTURE2 OUT_PREFIX [SKIN]:
// shows the text comparison of FILE1 and FILE2 (scrolled a little), the
// version window of PICTURE1 and FILE1 and the image viewer, and saves each as
// OUT_PREFIX-compare.png, -version.png and -images.png; with SKIN (a ".skn"
// file) under that skin. The comparison is also shown at its first modified
// block (-compare-modified.png), after that block was taken to the right
// (-compare-taken.png) and after typing into the left pane
// (-compare-typed.png); the edits are discarded, never saved.
#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

#include <cstdio>

#include "tools/Version.h"
#include "ui/settings/SkinEngine.h"
#include "ui/content/TDiffControl.h"
#include "ui/content/TfrmCompare.h"
#include "ui/content/TfrmImageView.h"
#include "ui/content/TfrmVersion.h"
#include "ui/widgets/MessageSink.h"

using namespace brisvane;

namespace {
// Answers every question with its last button (discard, cancel): nothing is
// ever saved and no box waits for a click.
class DiscardingSink final : public MessageSink {
public:
  void show(MessageKind, const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
  bool ask(MessageKind, const QString &) override { return false; }
  int choose(MessageKind, const QString &, const QStringList &buttons) override {
    return buttons.size() > 2 ? 1 : static_cast<int>(buttons.size()) - 1;
  }
};

bool save(QWidget &window, const QString &path) {
  QApplication::processEvents();
  return window.screen()->grabWindow(0).copy(window.frameGeometry()).save(path);
}
} // namespace

int main(int argc, char **argv) {
  if (argc != 6 && argc != 7) {
    std::fputs("usage: brisvane_content_screenshot FILE1 FILE2 PICTURE1 PICTURE2 OUT_PREFIX [SKIN]\n", stderr);
    return 2;
  }
  QApplication app(argc, argv);
  SkinEngine skins;
  if (argc == 7 && !skins.setSkinFile(QString::fromLocal8Bit(argv[6])))
    std::fputs("brisvane_content_screenshot: the skin could not be read\n", stderr);
  skins.switchOn();
  const QString prefix = QString::fromLocal8Bit(argv[5]);
  int failures = 0;

  DiscardingSink sink;
  auto *compare = new TfrmCompare(argv[1], argv[2]); // deletes itself when closed
  compare->setMessageSink(&sink);
  compare->resize(1000, 640);
  compare->show();
  QObject::connect(compare, &TfrmCompare::comparisonDone, compare, [&, compare] {
    QTimer::singleShot(300, compare, [&, compare] {
      QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
      QApplication::sendEvent(compare->pane1(), &down);
      failures += !save(*compare, prefix + "-compare.png");
      // The first modified block, then taken to the right, then typing.
      QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
      QApplication::sendEvent(compare->pane1(), &up);
      compare->goToNextDifference();
      for (int i = 0; i < compare->blockCount() && compare->block(compare->currentBlock()).Kind != ChangeKind::Modify;
           ++i)
        compare->goToNextDifference();
      failures += !save(*compare, prefix + "-compare-modified.png");
      compare->takeLeftBlockIntoRight();
      failures += !save(*compare, prefix + "-compare-taken.png");
      compare->pane1()->setFocus();
      std::size_t row = static_cast<std::size_t>(compare->pane1()->topLine()) + 1;
      while (compare->pane1()->lines().number(row) == 0) // a line, not a placeholder
        ++row;
      compare->pane1()->setCaret({compare->pane1()->lines().number(row) - 1, 0});
      compare->pane1()->insertText(QStringLiteral("// typed here "), true);
      failures += !save(*compare, prefix + "-compare-typed.png");
      compare->close();

      TfrmVersion version(QString::fromStdString(ComposeVersionText("", argv[3], "", argv[1])));
      QTimer::singleShot(300, &version, [&] {
        failures += !save(version, prefix + "-version.png");
        version.close();
      });
      version.exec();

      TfrmImageView images(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
      QTimer::singleShot(1500, &images, [&] { // the pictures are decoded meanwhile
        failures += !save(images, prefix + "-images.png");
        images.close();
      });
      images.exec();
      app.quit();
    });
  });
  QTimer::singleShot(60000, &app, &QApplication::quit);
  app.exec();
  return failures;
}
