/*
 * Decides whether a label is too narrow for its text, and installs a filter owned by the label. On
 * each tool-tip event the filter shows the whole escaped text only when the text is cut.
 */
#include "ui/widgets/CutTextHint.h"

#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

#include "ui/widgets/PlainText.h"

namespace brisvane {

namespace {

class CutTextHintFilter final : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::ToolTip)
      return false;
    auto *label = static_cast<QLabel *>(watched);
    if (labelTextIsCut(label))
      QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), plainHint(label->text()), label);
    else
      QToolTip::hideText();
    // Every tool-tip event is consumed, so the label's own tool tip never shows.
    return true;
  }
};

} // namespace

bool labelTextIsCut(const QLabel *label) {
  // A framed label without an indent of its own keeps half an "x" free on
  // its aligned side.
  int indent = label->indent();
  if (indent < 0)
    indent = label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
  // The text is cut when its advance is wider than the contents width less both margins and the
  // indent.
  const int room = label->contentsRect().width() - 2 * label->margin() - indent;
  return label->fontMetrics().horizontalAdvance(label->text()) > room;
}

void showWholeTextWhenCut(QLabel *label) { label->installEventFilter(new CutTextHintFilter(label)); }

} // namespace brisvane
