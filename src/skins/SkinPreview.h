// Renders a skin's preview: a small sample window (menu bar, an open menu,
// buttons, a combo box, a check box, a grid with scroll bars) styled with
// the skin, grabbed to a 250 x 180 JPEG. Needs a QApplication (offscreen).
#pragma once

#include <QByteArray>

namespace brisvane {

struct SkinFile;

QByteArray renderSkinPreview(const SkinFile &skin);

} // namespace brisvane
