// The texts the file commands show: why something failed, what a
// confirmation adds about replaced files, the question about targets that
// several files would share, and the status line at the end of a command.
#pragma once

#include <QString>

#include <cstddef>
#include <vector>

#include "engine/Error.h"
#include "fileops/TransferFiles.h"

namespace brisvane {

QString shownPath(std::string_view bytes);

// Why an operation failed, in a sentence ("No space left on device (write
// /R/x.bin)", "/R/x.bin changed after the comparison and was left alone").
QString reasonText(const Error &error);

// "\n\n2 existing files will be replaced (1 of them is newer than the file
// that replaces it).\nThe replaced files go to the trash." Empty for none.
QString replacedNote(std::size_t replaced, std::size_t newer, bool toTrash);

// The question about targets that several files of one command would share.
QString collisionQuestion(const std::vector<fileops::Transfer> &transfers,
                          const std::vector<fileops::Collision> &collisions, const QString &verb);

struct FailedItem {
  std::string path;
  Error error;
};

// One message for the failures of a command: the described
// "Unable to <verb> file X" with its reason for one, a list for more.
QString failuresText(const QString &verb, const std::vector<FailedItem> &failures);

// What a command did: done, failed, left alone (a target that changed, a
// file the user chose to keep) and not tried after Cancel.
struct EndCounts {
  std::size_t done = 0, failed = 0, leftAlone = 0, notTried = 0;
};
// " 3 files copied", " 3 files copied, 2 failed, 1 left alone, 5 not copied (cancelled)".
QString endStatus(const QString &pastForm, const EndCounts &counts);

// The failures that are failures: not the items the user chose to keep.
std::vector<FailedItem> withoutDeclined(const std::vector<FailedItem> &items);

} // namespace brisvane
