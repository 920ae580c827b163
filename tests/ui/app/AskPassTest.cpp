// The password and passphrase question of folders on other machines: the
// dialog shows ssh's own question, hides a secret answer (not a yes/no
// one), and Cancel answers nothing; against a real sshd with a key that has
// a passphrase, ssh asks through the dialog and logs in with what was typed.
#include <QtTest>

#include <QInputDialog>
#include <QLineEdit>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "UiTestMain.h"
#include "remote/FolderLocation.h"
#include "remote/SshSession.h"
#include "remote/TestSshd.h"
#include "ui/app/AskPass.h"

using namespace brisvane;

class AskPassTest : public QObject {
  Q_OBJECT

private slots:
  void dialogShowsTheQuestion_data();
  void dialogShowsTheQuestion();
  void sshLogsInWithTheTypedPassphrase();
};

void AskPassTest::dialogShowsTheQuestion_data() {
  QTest::addColumn<QString>("prompt");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("cancel");
  QTest::addColumn<int>("echo");
  QTest::newRow("passphrase") << "Enter passphrase for key '/k/id': " << "s3cret phrase" << false
                              << int(QLineEdit::Password);
  QTest::newRow("new host key") << "Are you sure you want to continue connecting (yes/no/[fingerprint])? " << "yes"
                                << false << int(QLineEdit::Normal);
  QTest::newRow("cancelled") << "user@host's password: " << "typed" << true << int(QLineEdit::Password);
}

void AskPassTest::dialogShowsTheQuestion() {
  QFETCH(QString, prompt);
  QFETCH(QString, typed);
  QFETCH(bool, cancel);
  QFETCH(int, echo);
  QString shown;
  int shownEcho = -1;
  QTimer::singleShot(0, [&] {
    auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    shown = dialog->labelText();
    shownEcho = int(dialog->textEchoMode());
    auto *field = dialog->findChild<QLineEdit *>();
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, cancel ? Qt::Key_Escape : Qt::Key_Return);
  });
  // The answer goes to standard output: catch it in a file.
  const std::string out = qgetenv("TMPDIR").toStdString() + "/answer";
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  const int file = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  QVERIFY(saved >= 0 && file >= 0);
  ::dup2(file, STDOUT_FILENO);
  ::close(file);
  const int status = answerAskPass(prompt);
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  // The test's own log shares standard output here: its lines are not the answer.
  std::ifstream in(out);
  std::string written, line;
  while (std::getline(in, line))
    if (line.rfind("QWARN", 0) != 0 && line.rfind("QDEBUG", 0) != 0)
      written += line + "\n";
  QCOMPARE(shown, prompt);
  QCOMPARE(shownEcho, echo);
  QCOMPARE(status, cancel ? 1 : 0);
  QCOMPARE(QString::fromStdString(written), cancel ? QString() : typed + "\n");
}

void AskPassTest::sshLogsInWithTheTypedPassphrase() {
  testsupport::TestSshd sshd;
  if (!sshd.running()) {
    QVERIFY2(sshd.failure().empty(), sshd.failure().c_str());
    QSKIP(sshd.skipReason().c_str());
  }
  const std::string key = (sshd.dir() / "user_key").string();
  std::string out;
  const auto set = Subprocess::run({"ssh-keygen", "-q", "-p", "-P", "", "-N", "horse battery", "-f", key}, out);
  QVERIFY(set && set->exitCode == 0);
  qunsetenv("SSH_AUTH_SOCK"); // no agent holds the key
  const std::string seen = qgetenv("TMPDIR").toStdString() + "/seen";
  const auto target = FolderLocation::parse(sshd.url("/")).value().target();

  for (const char *typed : {"wrong", "horse battery"}) {
    qputenv("ASKPASS_TYPE", typed);
    qputenv("ASKPASS_SEEN", QByteArray::fromStdString(seen));
    SshSettings settings;
    settings.batch = false;
    settings.askpass = ASKPASS_TYPIST;
    settings.persistSeconds = 1;
    SshSession ssh(target, settings);
    std::string said;
    const Result<ProcessResult> done = ssh.run("echo logged-in", [&](std::string_view c) { said.append(c); });
    QVERIFY(done);
    if (std::string(typed) == "wrong") {
      // ssh asks again after a wrong passphrase, then gives up.
      QVERIFY(done->exitCode == 255);
      QCOMPARE(ssh.failure(*done, false).code, make_error_code(Errc::AuthRejected));
    } else {
      QCOMPARE(done->exitCode, 0);
      QCOMPARE(said, std::string("logged-in\n"));
    }
  }
  std::ifstream in(seen);
  std::string line;
  int asked = 0;
  while (std::getline(in, line)) {
    QVERIFY2(line.find("passphrase for key") != std::string::npos, line.c_str());
    QVERIFY2(line.find(key) != std::string::npos, line.c_str());
    QVERIFY(line.size() > 2 && line.substr(line.size() - 2) == "|" + std::to_string(int(QLineEdit::Password)));
    ++asked;
  }
  QVERIFY(asked >= 2);
}

BRISVANE_UI_TEST_MAIN(AskPassTest)
#include "AskPassTest.moc"
