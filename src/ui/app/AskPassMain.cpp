// brisvane-askpass: what ssh runs (SSH_ASKPASS) when it needs a password, a
// passphrase or an answer while the window reads a folder on another
// machine. Shows ssh's own question; the answer goes to standard output,
// Cancel exits with 1. Nothing is kept.
#include <QApplication>

#include "ui/app/AskPass.h"

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  return brisvane::answerAskPass(brisvane::askPassPrompt(argc, argv));
}
