// How a comparison reaches folders that are not local paths (a folder on
// another machine). The engine reads local paths itself; the programs add
// an access for the other kinds, which decides by the folder text alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/FileTable.h"
#include "engine/ReadSide.h"
#include "engine/Result.h"
#include "engine/Side.h"

namespace brisvane {

class FolderAccess {
public:
  virtual ~FolderAccess() = default;

  // Whether `text` names a folder of this access (else it is a local path).
  virtual bool claims(std::string_view text) const = 0;
  // Checks that the folder exists and returns the root a run keeps for it
  // (its canonical text, ending in '/'); Errc::FolderMissing with the text
  // when it is not a folder, or why it could not be reached.
  virtual Result<std::string> checkFolder(const std::string &text) = 0;
  // Reads the tree under `root` (a root checkFolder gave) as ReadSide does
  // and returns the folders that could not be read. A failure that leaves
  // the reading incomplete throws ErrorException: no partial side is ever
  // taken for a whole one.
  virtual std::vector<std::string> read(Side side, const std::string &root, const ReadOptions &options,
                                        SideRecords &out, ReadProgress &progress) = 0;
};

} // namespace brisvane
