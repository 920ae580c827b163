// Where the windows send their modal messages. The program shows message
// boxes; tests put a recorder in their place so nothing blocks.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace brisvane {

enum class MessageKind { Warning, Error, Information, Confirmation };

class MessageSink {
public:
  virtual ~MessageSink() = default;
  // A message with one OK button.
  virtual void show(MessageKind kind, const QString &text) = 0;
  // A Yes/No question; true for Yes.
  virtual bool ask(MessageKind kind, const QString &text) = 0;
  // A question with the given buttons (the first is the default, the last
  // stands for closing the box); the index of the one pressed. Sinks that
  // only know Yes/No take Yes for the first and No for the last.
  virtual int choose(MessageKind kind, const QString &text, const QStringList &buttons) {
    return ask(kind, text) ? 0 : static_cast<int>(buttons.size()) - 1;
  }
};

// Modal QMessageBox over a parent window.
class MessageBoxSink final : public MessageSink {
public:
  explicit MessageBoxSink(QWidget *parent) : parent_(parent) {}
  void show(MessageKind kind, const QString &text) override;
  bool ask(MessageKind kind, const QString &text) override;
  int choose(MessageKind kind, const QString &text, const QStringList &buttons) override;

private:
  QWidget *parent_;
};

} // namespace brisvane
