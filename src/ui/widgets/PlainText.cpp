#include "ui/widgets/PlainText.h"

#include <QTextDocument>

namespace brisvane {

QString plainHint(const QString &text) {
  // Qt takes a hint for markup when it looks like markup; only then is
  // there anything to escape.
  if (!Qt::mightBeRichText(text))
    return text;
  return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")) +
         QStringLiteral("</p>");
}

QString plainTitle(const QString &text) {
  return QString(text).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

} // namespace brisvane
