// The question brisvane-askpass shows for ssh (a password, a passphrase, or
// a yes/no answer such as accepting a new host key).
#pragma once

#include <QString>

namespace brisvane {

// The prompt from ssh's arguments ("Password:" when it gave none).
QString askPassPrompt(int argc, char **argv);

// Shows ssh's own question in a small dialog (the answer hidden unless it
// is a yes/no question) and writes the answer and a newline to standard
// output. Returns the exit status: 0 answered, 1 cancelled. Nothing is kept.
int answerAskPass(const QString &prompt);

} // namespace brisvane
