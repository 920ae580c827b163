// A label that is too narrow for its text shows the whole text as its hint
// (the totals panels below the grid).
#pragma once

class QLabel;

namespace brisvane {

// Whether the label shows less than its whole text.
bool labelTextIsCut(const QLabel *label);
// From now on, hovering the label shows its whole text whenever it is cut.
void showWholeTextWhenCut(QLabel *label);

} // namespace brisvane
