// The saved comparison set-ups ("specifications"): one table of records kept
// in memory for the program run and in the file Specs.dat in the per-user
// data folder. QtCore only.
//
// File format, version 1 (UTF-8 text, lines end in LF):
//
//   BrisvaneSpecs 1
//   setup<TAB>LeftDir<TAB>RightDir<TAB>DisplayFilter<TAB>Filespec<TAB>InclSub<TAB>Levels
//   ...                                   (one line per record, in record order)
//   end<TAB>N                             (N = number of records above)
//
// Version 2 ("BrisvaneSpecs 2") adds two fields to every record:
//   ...<TAB>Levels<TAB>Exclude<TAB>Gitignore   (Gitignore is 0 or 1)
// A table in which no record has exclusions is written as version 1, so
// that a program that knows only version 1 still reads it; a version 1 file
// loads with no exclusions.
//
// Texts are stored whole; '%', TAB, CR, LF and the other control bytes are
// written as %XX (two upper-case hex digits). DisplayFilter and Levels are
// decimal 16-bit integers, InclSub is 0 or 1. A file whose first line, any
// record or the closing count does not read exactly so is damaged: every
// record that reads whole is loaded, and a copy of the file as it was is
// written at once as Specs.dat.damaged (or Specs.dat.damaged.1, .2, ...
// when that name is taken by another file).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include "engine/Error.h"
#include "engine/Result.h"

namespace brisvane {

struct SpecRecord {
  SpecRecord() = default;
  // The exclusions came later: a set-up without them is written as before.
  SpecRecord(QString left, QString right, qint16 filter, QString masks, bool subfolders, qint16 depth,
             QString excluded = {}, bool useGitignore = false)
      : leftDir(std::move(left)), rightDir(std::move(right)), displayFilter(filter), filespec(std::move(masks)),
        inclSub(subfolders), levels(depth), exclude(std::move(excluded)), gitignore(useGitignore) {}

  QString leftDir;
  QString rightDir;
  qint16 displayFilter = 0;
  QString filespec;
  bool inclSub = false;
  qint16 levels = 0;
  QString exclude;        // the Exclude box
  bool gitignore = false; // "Use .gitignore"

  bool hasExclusions() const { return !exclude.isEmpty() || gitignore; }
  friend bool operator==(const SpecRecord &, const SpecRecord &) = default;
};

struct DecodedSpecs {
  QList<SpecRecord> records; // every record that reads whole
  bool damaged = false;
};

// What loading found wrong with the file, for the window to tell.
struct SpecsDamage {
  int kept = 0;                   // records that could be read
  QString copy;                   // where the file as it was is kept
  std::optional<Error> copyError; // why no copy could be written (copy empty)
};

QByteArray encodeSpecs(const QList<SpecRecord> &records);
DecodedSpecs decodeSpecs(const QByteArray &bytes);

class SpecsTable {
public:
  explicit SpecsTable(QString filePath) : path_(std::move(filePath)) {}
  // $XDG_DATA_HOME/Holtmere/Brisvane/Specs.dat, with ~/.local/share when unset.
  static QString defaultPath();

  // Replaces the records by the file's. A missing file gives an empty table
  // and nothing to tell; a damaged one gives every record that can be read,
  // and its copy is written at once.
  std::optional<SpecsDamage> load();
  // Writes the whole table atomically. A damaged file whose copy could not
  // be written when it was loaded is copied first, or not replaced.
  Result<void> save();

  const QString &path() const { return path_; }
  const QList<SpecRecord> &records() const { return records_; }
  void append(const SpecRecord &record) { records_.append(record); }
  void removeAt(int row) { records_.removeAt(row); }
  bool isEmpty() const { return records_.isEmpty(); }
  int size() const { return static_cast<int>(records_.size()); }
  // Where the damaged file of the last load is kept; empty when none is.
  const QString &damagedCopy() const { return damagedCopy_; }

private:
  // Writes the damaged file's bytes under a free ".damaged" name, or finds
  // a copy of them already there.
  Result<QString> keepDamagedCopy(const QByteArray &bytes) const;

  QString path_;
  QList<SpecRecord> records_;
  bool damagedOnDisk_ = false;
  QString damagedCopy_;
};

} // namespace brisvane
