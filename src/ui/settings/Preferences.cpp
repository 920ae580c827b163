/*
 * Preferences are loaded from and written to the program key through two tables that pair each
 * value name with a member pointer, so load and writeTo share one list of names. Colours and flags
 * are both stored as integers, the flags as 0 or 1. saveInto writes into a copy of the store and
 * hands it back only after the file is saved. Helpers convert 0x00BBGGRR colour values to and from
 * QColor and choose the skin file.
 */
#include "ui/settings/Preferences.h"

#include "ui/settings/RegistryStore.h"

namespace brisvane {

const QString kProgramKey = QStringLiteral("Software\\Holtmere\\Brisvane");

namespace {
// One row per colour or flag. Adding a row here makes load and writeTo both handle the new value.
struct ColourField {
  const char *name;
  quint32 Preferences::*field;
};
const ColourField kColours[] = {
    {"SizeColorF", &Preferences::sizeColorF},   {"SizeColorB", &Preferences::sizeColorB},
    {"NewerColorF", &Preferences::newerColorF}, {"NewerColorB", &Preferences::newerColorB},
    {"OlderColorF", &Preferences::olderColorF}, {"OlderColorB", &Preferences::olderColorB},
};
struct FlagField {
  const char *name;
  bool Preferences::*field;
};
const FlagField kFlags[] = {
    {"HideGridLines", &Preferences::hideGridLines},
    {"HideHTMLGridLines", &Preferences::hideHTMLGridLines},
    {"SizeInKB", &Preferences::sizeInKB},
    {"PrintMono", &Preferences::printMono},
    {"TrashReplaced", &Preferences::trashReplaced},
    {"MatchNamesIgnoringCase", &Preferences::matchNamesIgnoringCase},
};
} // namespace

Preferences Preferences::load(const RegistryStore &store) {
  Preferences p;
  for (const ColourField &c : kColours)
    if (auto v = store.readInteger(kProgramKey, QLatin1String(c.name)))
      p.*c.field = *v;
  for (const FlagField &f : kFlags)
    if (auto v = store.readInteger(kProgramKey, QLatin1String(f.name)))
      p.*f.field = *v != 0;
  return p;
}

void Preferences::writeTo(RegistryStore &store) const {
  store.createKey(kProgramKey);
  for (const ColourField &c : kColours)
    store.writeInteger(kProgramKey, QLatin1String(c.name), this->*c.field);
  for (const FlagField &f : kFlags)
    store.writeInteger(kProgramKey, QLatin1String(f.name), this->*f.field ? 1 : 0);
}

// On failure the caller's store keeps its old values, and the error names kColours[0],
// "SizeColorF".
Result<void> Preferences::saveInto(RegistryStore &store) const {
  RegistryStore updated = store;
  writeTo(updated);
  if (!updated.save())
    return Error(Errc::StoreNotWritten, kColours[0].name);
  store = std::move(updated);
  return {};
}

// For example, 0x0000FF gives red 255 and 0xFF0000 gives blue 255. The top byte is ignored.
QColor colourOf(quint32 c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Alpha is dropped, so colourOf(windowsColourOf(c)) returns c only for opaque colours.
quint32 windowsColourOf(const QColor &colour) {
  return static_cast<quint32>(colour.red()) | static_cast<quint32>(colour.green()) << 8 |
         static_cast<quint32>(colour.blue()) << 16;
}

// For example, "Dark.skn" gives folder + "/Dark.skn", while "Dark" or an empty value gives folder
// + "/00-default.skn". The ".SKN" may appear anywhere in the value.
QString skinFileFor(const QString &skinValue, const QString &skinsFolder) {
  const QString folder = skinsFolder + u'/';
  if (skinValue.toUpper().contains(QStringLiteral(".SKN")))
    return folder + skinValue;
  return folder + QStringLiteral("00-default.skn");
}

} // namespace brisvane
