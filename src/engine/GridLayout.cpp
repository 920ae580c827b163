/*
 * Maps a grid column number to its header text; any number outside 0..27 gets an empty string.
 */
#include "engine/GridLayout.h"

namespace brisvane {

const char *headerText(int column) {
  static const char *const kHeaders[col::Count] = {
      " ", "File Name", "Size", "Date", "Time", "Attr", "", "", "", "", "", "", "",
      " ", "File Name", "Size", "Date", "Time", "Attr", "", "", "", "", "", "", "", "", ""};
  // The range test keeps negative or too-large columns from indexing past the table.
  return column >= 0 && column < col::Count ? kHeaders[column] : "";
}

} // namespace brisvane
