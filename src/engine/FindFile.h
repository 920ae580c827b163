// TFindFile: walks folder trees and reports every entry that meets a set of
// criteria (masks, depth window, attributes, size, time stamps, exclusion
// rules, contained phrase), synchronously or on a worker thread.
//
// Linux mapping of the classic attribute bits (see FileAttributes.h):
// read-only = owner write bit clear, hidden = name starts with '.',
// system = neither regular file nor folder, archive = never set.
// Symbolic links to folders are reported but never descended into, so the
// walk cannot loop; a link to a file carries its target's size and time; a
// dangling link carries its own. Subfolders are opened relative to their
// parent folder, so depth and path length have no limit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Error.h"
#include "engine/FileAttributes.h"
#include "engine/FindFileCriteria.h"
#include "engine/LocalDateTime.h"

namespace brisvane {

// One found entry, valid only during the OnFileMatch call that receives it.
struct TSearchRec {
  std::string_view Name;        // entry name without folder, raw bytes
  std::uint32_t Attr = 0;       // faReadOnly | faHidden | faSysFile | faDirectory | faArchive
  std::int64_t Size = 0;        // full 64-bit size in bytes
  LocalDateTime Time;           // last-write time, local, seconds rounded down to even
  std::int64_t CreationTime = 0;   // native stamps: nanoseconds since the Unix epoch (UTC);
  std::int64_t LastAccessTime = 0; // creation is 0 where the file system keeps none
  std::int64_t LastWriteTime = 0;
};

enum TFolderIgnore { fiProcessAll = 0, fiSkipFiles = 1, fiSkipSubfolders = 2, fiSkipAll = 3 };

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

class TFindFile {
public:
  using FileMatchEvent = std::function<void(TFindFile &sender, std::string_view folder, const TSearchRec &entry)>;
  using FolderChangeEvent = std::function<void(TFindFile &sender, std::string_view folder, TFolderIgnore &ignore)>;
  using FolderErrorEvent = std::function<void(TFindFile &sender, std::string_view folder, const Error &error)>;
  using EntryExcludedEvent =
      std::function<void(TFindFile &sender, std::string_view folder, std::string_view name, bool isFolder)>;
  using NotifyEvent = std::function<void(TFindFile &sender)>;
  // Runs a piece of work on the owner's main thread (threaded mode). When it
  // is not set, the end of a threaded search is handled on the worker thread.
  using MainThreadDispatcher = std::function<void(std::function<void()>)>;

  TFindFile();
  virtual ~TFindFile(); // aborts a running search first
  TFindFile(const TFindFile &) = delete;
  TFindFile &operator=(const TFindFile &) = delete;

  TSearchCriteria Criteria;
  bool Threaded = false;
  TThreadPriority ThreadPriority = tpNormal;
  int Tag = 0;
  // Once a folder's read shows that the tree comes from the disk, the next
  // subfolders are read and their entries examined on a few threads ahead
  // of the walk (a folder may then be listed before its OnFolderChange).
  // Set: from the start, every folder handed to them read by them (tests).
  bool ReadAheadFromStart = false;

  FileMatchEvent OnFileMatch;
  FolderChangeEvent OnFolderChange;
  // A folder that could not be listed, or some of whose entries could not be
  // examined (the error: the system's reason, about the folder): what it
  // holds is missing from the search.
  // Folders that vanished during the walk are not reported.
  FolderErrorEvent OnFolderError;
  // An entry the exclusion rules left out (a folder's contents are not read).
  EntryExcludedEvent OnEntryExcluded;
  NotifyEvent OnSearchBegin, OnSearchFinish, OnSearchAbort;
  MainThreadDispatcher Dispatcher;
  // Called while Abort waits for a running handler to return.
  std::function<void()> ProcessMessages;
  // Threaded mode: receives an error that ended the worker's search early,
  // just before OnSearchFinish and on the same thread. Without it the error
  // is dropped and the search simply ends.
  std::function<void(TFindFile &sender, const Error &error)> OnError;

  void Execute();        // ignored while Busy
  void Abort();          // ignored when idle or already aborted; safe from handlers
  void WaitFor();        // threaded mode: blocks until the search has ended
  bool Busy() const;
  bool Aborted() const;  // stays set after a stopped search until the next Execute
  int CurrentLevel() const;

protected:
  virtual void DoSearchBegin();
  virtual void DoSearchFinish();
  virtual void DoSearchAbort();
  virtual TFolderIgnore DoFolderChange(std::string_view folder);
  virtual void DoFileMatch(std::string_view folder, const TSearchRec &entry);
  virtual void DoEntryExcluded(std::string_view folder, std::string_view name, bool isFolder);
  virtual void DoFolderError(std::string_view folder, const Error &error);
  virtual bool AcceptFile(std::string_view folder, const TSearchRec &entry);

private:
  struct State;
  std::unique_ptr<State> state_;
};

// Cuts `text` at every ';', trims blanks and control characters from each
// piece, and drops empty pieces and repeats (compared with A-Z folded when
// `ignoreCase`), keeping the order of first appearance.
std::vector<std::string> SplitList(std::string_view text, bool ignoreCase = true);

} // namespace brisvane
