// Stands in for brisvane-askpass in the askpass test: the same dialog and
// output (answerAskPass), with a person simulated at the keyboard. It waits
// for the dialog, notes its question in $ASKPASS_SEEN, types $ASKPASS_TYPE
// into the field and presses Enter.
#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "ui/app/AskPass.h"

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  auto typeAnswer = [] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *dialog = qobject_cast<QInputDialog *>(w); dialog && dialog->isVisible()) {
        QFile seen(qEnvironmentVariable("ASKPASS_SEEN"));
        if (seen.open(QIODevice::WriteOnly | QIODevice::Append))
          seen.write((dialog->labelText() + QLatin1Char('|') +
                      QString::number(static_cast<int>(dialog->textEchoMode())) + QLatin1Char('\n'))
                         .toUtf8());
        auto *field = dialog->findChild<QLineEdit *>();
        QTest::keyClicks(field, qEnvironmentVariable("ASKPASS_TYPE"));
        QTest::keyClick(field, Qt::Key_Return);
        return true;
      }
    return false;
  };
  auto *poll = new QTimer(&app);
  QObject::connect(poll, &QTimer::timeout, [poll, typeAnswer] {
    if (typeAnswer())
      poll->stop();
  });
  poll->start(20);
  return brisvane::answerAskPass(brisvane::askPassPrompt(argc, argv));
}
