// The skins the companion program provides: 60 designs (the plain look,
// light, dark and high-contrast schemes), each turned into the text of a
// ".skn" file. Every text colour is adjusted until it reads against its
// background with a contrast of at least 4.5:1 (7:1 for high contrast).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace brisvane {

struct SkinText {
  QString baseName;  // file name without ".skn" / ".jpg"
  QByteArray text;   // the ".skn" file
};

// The provided skins in a fixed order, "00-default" first.
QList<SkinText> providedSkins();

} // namespace brisvane
