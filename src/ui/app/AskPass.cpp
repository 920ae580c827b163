/*
 * Supplies the prompt ssh passes as its first argument and asks for the answer in a dialog. The
 * answer is written to standard output as one line.
 */
#include "ui/app/AskPass.h"

#include <QInputDialog>
#include <QLineEdit>

#include <cstdio>

namespace brisvane {

QString askPassPrompt(int argc, char **argv) {
  return argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Password:");
}

int answerAskPass(const QString &prompt) {
  // A yes/no question (a new host key to accept) is answered in clear text.
  const bool secret = !prompt.contains(QStringLiteral("(yes/no"));
  bool ok = false;
  const QString answer = QInputDialog::getText(nullptr, QStringLiteral("Brisvane - SSH"), prompt,
                                               secret ? QLineEdit::Password : QLineEdit::Normal, QString(), &ok);
  // Cancel or closing the dialog returns status 1 and writes nothing, so no answer line is
  // produced.
  if (!ok)
    return 1;
  const QByteArray bytes = answer.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
  std::fputc('\n', stdout);
  // Flushed at once so the whole line is out before the status is returned.
  std::fflush(stdout);
  return 0;
}

} // namespace brisvane
