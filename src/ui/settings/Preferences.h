// The user's preferences: six difference colours and six flags, read from
// and written to the store key "Software\Holtmere\Brisvane".
#pragma once

#include <QColor>
#include <QString>

#include "engine/Result.h"

namespace brisvane {

class RegistryStore;

extern const QString kProgramKey; // "Software\Holtmere\Brisvane"

// Colours are Windows colour values 0x00BBGGRR.
struct Preferences {
  quint32 sizeColorF = 0x008000, sizeColorB = 0xFFFFFF;
  quint32 newerColorF = 0x0000FF, newerColorB = 0xFFFFFF;
  quint32 olderColorF = 0xFF0000, olderColorB = 0xFFFFFF;
  bool hideGridLines = false, hideHTMLGridLines = false, printMono = false, sizeInKB = false;
  // A file that a command replaces goes to the trash first.
  bool trashReplaced = true;
  // Readme and README pair up as one name (off: two rows, as on a file
  // system that tells them apart).
  bool matchNamesIgnoringCase = true;

  // Every value missing or of another type takes its default.
  static Preferences load(const RegistryStore &store);
  // Writes the six colours and the six flags (not "Skin").
  void writeTo(RegistryStore &store) const;
  // Writes them into a copy of the store and saves that; the store takes
  // the new values only once they are on disk. A failure is
  // Errc::StoreNotWritten naming the first value written.
  Result<void> saveInto(RegistryStore &store) const;
};

QColor colourOf(quint32 windowsColour);
quint32 windowsColourOf(const QColor &colour);

// The skin file the preferences ask for: skinsFolder + "/" + Skin when Skin
// contains ".SKN" in any case, else the default skin there.
QString skinFileFor(const QString &skinValue, const QString &skinsFolder);

} // namespace brisvane
