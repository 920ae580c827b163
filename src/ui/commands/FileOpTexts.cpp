/*
 * Builds the texts that file commands show, from engine errors and counts. shownPath turns raw
 * path bytes into display text, and every function here that names a path goes through it.
 * reasonText turns one Error into a sentence, and failuresText puts together one such sentence per
 * failed item. Lists longer than a fixed count are cut off with an "… and N more" line.
 * withoutDeclined drops the items whose error is Cancelled, so the items the user chose to keep
 * can be removed before the failures are reported.
 */
#include "ui/commands/FileOpTexts.h"

#include "texts/ComparisonErrorText.h"

#include <QFile>

namespace brisvane {

// Decodes the bytes with QFile::decodeName, the local 8-bit file-name encoding, so a name shows as
// the file system gave it.
QString shownPath(std::string_view bytes) {
  return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// The specific Errc cases are tested first, so they win over the host-message and generic-message
// branches below.
QString reasonText(const Error &error) {
  const QString subject = shownPath(error.subject);
  if (error.is(Errc::TargetChanged))
    return subject + QStringLiteral(" changed after the comparison and was left alone");
  if (error.is(Errc::LinkInTarget))
    return subject + QStringLiteral(" is a link: nothing is written through it into another folder");
  if (error.is(Errc::TargetTaken))
    return QStringLiteral("another file of this command was already put at ") + subject;
  if (error.is(Errc::NoTrash))
    return QStringLiteral("no trash can take ") + subject;
  if (error.is(Errc::DateOutOfRange))
    return QStringLiteral("the date lies outside 1980 to 2107");
  if (error.is(Errc::Cancelled))
    return QStringLiteral("not deleted, as you answered");
  // What the other machine or rsync said is the reason.
  if ((error.code.category() == std::generic_category() || error.code.category() == std::system_category() ||
       error.is(Errc::TransferFailed)) &&
      !error.detail.empty())
    return shownPath(error.detail) + QStringLiteral(" (") + subject + QLatin1Char(')');
  // Reached when no earlier case applied: with subject "host", this reads "the connection to host
  // was lost".
  if (error.is(Errc::ConnectionLost))
    return QStringLiteral("the connection to %1 was lost").arg(subject);
  // Other failures of the connection read as when comparing.
  if (error.code.category() == brisvaneCategory() && error.code.value() >= static_cast<int>(Errc::ProgramMissing) &&
      error.code.value() <= static_cast<int>(Errc::RemoteToolMissing))
    return QString::fromStdString(comparisonErrorText(error));
  // Fallback: the code's own message, with the subject in parentheses only when there is one; an
  // empty subject gives the bare message.
  const QString reason = QString::fromLocal8Bit(error.code.message());
  return subject.isEmpty() ? reason : reason + QStringLiteral(" (") + subject + QLatin1Char(')');
}

// The text starts with two newlines so it can be appended straight to a confirmation text.
QString replacedNote(std::size_t replaced, std::size_t newer, bool toTrash) {
  if (replaced == 0)
    return {};
  QString text = replaced == 1 ? QStringLiteral("\n\n1 existing file will be replaced")
                               : QStringLiteral("\n\n%1 existing files will be replaced").arg(replaced);
  // The wording for one newer file depends on the count replaced: "it" for a single file, "1 of
  // them" for several.
  if (newer == 1)
    text += replaced == 1 ? QStringLiteral(" (it is newer than the file that replaces it)")
                          : QStringLiteral(" (1 of them is newer than the file that replaces it)");
  else if (newer > 1)
    text += QStringLiteral(" (%1 of them are newer than the files that replace them)").arg(newer);
  // The full stop comes after the optional parenthesis, so it always ends the sentence.
  text += QLatin1Char('.');
  if (toTrash)
    text += replaced == 1 ? QStringLiteral("\nThe replaced file goes to the trash.")
                          : QStringLiteral("\nThe replaced files go to the trash.");
  return text;
}

// Each collision's transfers holds indexes into `transfers`, which must be in range; each listed
// target is followed by its sources joined with "and".
QString collisionQuestion(const std::vector<fileops::Transfer> &transfers,
                          const std::vector<fileops::Collision> &collisions, const QString &verb) {
  QString text = QStringLiteral("Some files of this command would land on the same name:\n");
  // For 13 collisions, ten are listed and the text ends with "… and 3 more".
  constexpr std::size_t kListed = 10;
  for (std::size_t c = 0; c < collisions.size() && c < kListed; ++c) {
    QStringList from;
    for (const std::size_t i : collisions[c].transfers)
      from << shownPath(transfers[i].source);
    text += QLatin1Char('\n') + shownPath(collisions[c].target) + QStringLiteral("\n    from ") +
            from.join(QStringLiteral("\n    and "));
  }
  if (collisions.size() > kListed)
    text += QStringLiteral("\n… and %1 more").arg(collisions.size() - kListed);
  // Both %1 take `verb`: with "copy" this gives "Skip: copy only the first file to each name." and
  // "Cancel: copy nothing."
  text += QStringLiteral("\n\nSkip: %1 only the first file to each name.\n"
                         "Keep Both: give the others a numbered name.\n"
                         "Cancel: %1 nothing.")
              .arg(verb);
  return text;
}

// One failure gives a sentence, a blank line and its reason. Any other count, including zero
// ("Unable to copy 0 files:"), gives the list form.
QString failuresText(const QString &verb, const std::vector<FailedItem> &failures) {
  if (failures.size() == 1)
    return QStringLiteral("Unable to ") + verb + QStringLiteral(" file ") + shownPath(failures.front().path) +
           QStringLiteral("\n\n") + reasonText(failures.front().error);
  QString text = QStringLiteral("Unable to %1 %2 files:\n").arg(verb).arg(failures.size());
  // At most 15 entries are listed; for 20 failures the list ends with "… and 5 more".
  constexpr std::size_t kListed = 15;
  for (std::size_t i = 0; i < failures.size() && i < kListed; ++i)
    text += QLatin1Char('\n') + shownPath(failures[i].path) + QStringLiteral("\n    ") + reasonText(failures[i].error);
  if (failures.size() > kListed)
    text += QStringLiteral("\n… and %1 more").arg(failures.size() - kListed);
  return text;
}

// The done count is always shown, even when 0; the other counts appear only when above zero. With
// done 3, notTried 5 and pastForm "copied" the text is " 3 files copied, 5 not copied
// (cancelled)".
QString endStatus(const QString &pastForm, const EndCounts &counts) {
  QString text = QStringLiteral(" %1 files %2").arg(counts.done).arg(pastForm);
  if (counts.failed > 0)
    text += QStringLiteral(", %1 failed").arg(counts.failed);
  if (counts.leftAlone > 0)
    text += QStringLiteral(", %1 left alone").arg(counts.leftAlone);
  if (counts.notTried > 0)
    text += QStringLiteral(", %1 not %2 (cancelled)").arg(counts.notTried).arg(pastForm);
  return text;
}

// Keeps the remaining items in their original order.
std::vector<FailedItem> withoutDeclined(const std::vector<FailedItem> &items) {
  std::vector<FailedItem> kept;
  for (const FailedItem &item : items)
    if (!item.error.is(Errc::Cancelled))
      kept.push_back(item);
  return kept;
}

} // namespace brisvane
