// brisvane-askpass: what ssh runs (SSH_ASKPASS) when it needs a password, a
// passphrase or an answer while the window reads a folder on another
// machine. Shows ssh's own question; the answer goes to standard output,
// Cancel exits with 1. Nothing is kept.
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

#include <cstdio>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  const QString prompt = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Password:");
  // A yes/no question (a new host key to accept) is answered in clear text.
  const bool secret = !prompt.contains(QStringLiteral("(yes/no"));
  bool ok = false;
  const QString answer = QInputDialog::getText(nullptr, QStringLiteral("Brisvane - SSH"), prompt,
                                               secret ? QLineEdit::Password : QLineEdit::Normal, QString(), &ok);
  if (!ok)
    return 1;
  const QByteArray bytes = answer.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
  std::fputc('\n', stdout);
  return 0;
}
