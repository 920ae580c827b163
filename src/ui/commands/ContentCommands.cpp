/*
 * Carries out the four content commands on the files of the grid's current row. Each command
 * resolves the row's names and full paths through filesOfRow, hands the file reading to the
 * ContentJobs worker, and shows a message or opens a window in the continuation that runs on this
 * object's thread. Files on another machine are fetched as local copies through localPairFor, and
 * the text comparison keeps those copies alive while its window exists. ContentJobs refuses a job
 * while another runs, so a command that reaches contentJobs().run meanwhile has no effect.
 */
#include "ui/commands/ContentCommands.h"

#include <QFile>

#include <optional>
#include <vector>

#include "engine/Comparison.h"
#include "tools/ContentCheck.h"
#include "tools/TextFile.h"
#include "tools/Version.h"
#include "ui/commands/ContentJobs.h"
#include "ui/commands/RemoteFileWork.h"
#include "ui/main/GridView.h"
#include "ui/widgets/MessageSink.h"
#include "ui/commands/TextCompareStep.h"
#include "ui/content/TfrmCompare.h"
#include "ui/content/TfrmImageView.h"
#include "ui/commands/CommandHost.h"
#include "ui/content/TfrmVersion.h"

namespace brisvane {

namespace {

// The files of one grid row: name cells and extensions, with the full
// paths a side's root gives them (the root alone for a side without file).
struct RowFiles {
  std::string LeftName, RightName;
  std::string LeftPath, RightPath;
  std::string LeftExt, RightExt;
};

// An invalid index, or one at or past the comparison grid's row count, yields nullopt, so every
// command silently does nothing on such a row.
std::optional<RowFiles> filesOfRow(const Comparison &comparison, const QModelIndex &current) {
  const ComparisonGrid &grid = comparison.grid();
  if (!current.isValid() || static_cast<std::size_t>(current.row()) >= grid.rowCount())
    return std::nullopt;
  const auto r = static_cast<std::size_t>(current.row());
  RowFiles files;
  if (const FileRecord *f = grid.file(r, Side::Left)) {
    files.LeftName = f->fileName();
    files.LeftExt = f->extension();
  }
  if (const FileRecord *f = grid.file(r, Side::Right)) {
    files.RightName = f->fileName();
    files.RightExt = f->extension();
  }
  files.LeftPath = comparison.LeftRoot() + files.LeftName;
  files.RightPath = comparison.RightRoot() + files.RightName;
  return files;
}

// Converts raw file-name bytes into a QString through Qt's local file-name decoding, the same way
// for every text built from paths here.
QString qs(const std::string &bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

// What Text File Compare learns before it opens its window.
struct TextPairCheck {
  ContentCheck Content;
  // The binary test runs only on a pair that differs, on the right file only
  // when the left one is text; a test not run stays false.
  Result<bool> LeftBinary = false, RightBinary = false;

  // Why the files of the pair could not be read, left before right.
  std::vector<Error> unreadable() const {
    // Errors are gathered in a fixed order: left content, right content, left binary test, right
    // binary test; an empty vector means every step that ran succeeded.
    std::vector<Error> errors;
    for (const auto *r : {&Content.Left, &Content.Right})
      if (!*r)
        errors.push_back(r->error());
    for (const auto *r : {&LeftBinary, &RightBinary})
      if (!*r)
        errors.push_back(r->error());
    return errors;
  }
};

// When the local copy of either side failed, no file is read: the content check is built from two
// zero values and the failing sides are overwritten with the copy errors, so unreadable() reports
// them and both binary results stay false.
TextPairCheck checkTextPair(const LocalPair &files) {
  if (files.leftError || files.rightError) {
    TextPairCheck failed{ContentCheck{std::uint32_t{0}, std::uint32_t{0}}};
    if (files.leftError)
      failed.Content.Left = *files.leftError;
    if (files.rightError)
      failed.Content.Right = *files.rightError;
    return failed;
  }
  const std::string &leftPath = files.left, &rightPath = files.right;
  TextPairCheck check{CheckContent(leftPath, rightPath)};
  // An identical pair, or one where a side could not be read, needs no binary test; the callers
  // decide from Content alone.
  if (check.Content.identical() || !check.Content.bothRead())
    return check;
  check.LeftBinary = IsBinaryFile(leftPath);
  if (check.LeftBinary == false) // read, and text
    check.RightBinary = IsBinaryFile(rightPath);
  return check;
}

} // namespace

// The comparison and grid are taken from the host once; both must outlive this object, since every
// command reads them without asking the host again.
ContentCommands::ContentCommands(CommandHost &host, QObject *parent)
    : QObject(parent), host_(host), comparison_(host.comparison()), grid_(host.grid()) {}

MessageSink &ContentCommands::messages() { return host_.messages(); }

// Made on first use as a child of this object, so it is destroyed with it, and its destructor
// waits for a job still running.
ContentJobs &ContentCommands::contentJobs() {
  if (!contentJobs_)
    contentJobs_ = new ContentJobs(this);
  return *contentJobs_;
}

void ContentCommands::checkContentOfCurrentRow() {
  const std::optional<RowFiles> row = filesOfRow(comparison_, grid_->currentIndex());
  if (!row)
    return;
  // A row with one file has nothing to compare (the menu does not offer the
  // command there; its key still reaches it).
  if (row->LeftName.empty() != row->RightName.empty()) {
    // Exactly one name is set here, so `left` tells which side has the file and which name the
    // message quotes.
    const bool left = !row->LeftName.empty();
    messages().show(MessageKind::Error, qs(CrcOneSidedText(left ? row->LeftName : row->RightName, left)));
    return;
  }
  // The paths are captured by value: the worker may still run after the current row has changed.
  contentJobs().run<ContentCheck>([l = row->LeftPath, r = row->RightPath] {
                                    return checkContentAnywhere(l, r);
                                  },
                                  [this, leftName = row->LeftName](ContentCheck check) {
                                    // A check where either side could not be read is shown as an
                                    // error; otherwise the result text is informational whether or
                                    // not the files match.
                                    messages().show(check.bothRead() ? MessageKind::Information : MessageKind::Error,
                                                    qs(CrcResultText(leftName, check)));
                                  });
}

void ContentCommands::compareTextOfCurrentRow() {
  const std::optional<RowFiles> row = filesOfRow(comparison_, grid_->currentIndex());
  if (!row)
    return;
  // A file on another machine is compared as a private copy.
  using Checked = std::pair<TextPairCheck, LocalPair>;
  // The worker both fetches any remote copies and runs the checks, so no file is read on the GUI
  // thread.
  contentJobs().run<Checked>(
      [l = row->LeftPath, r = row->RightPath] {
        LocalPair local = localPairFor(l, r);
        return Checked{checkTextPair(local), std::move(local)};
      },
      [this, files = *row](Checked checked) {
        const TextPairCheck &check = checked.first;
        const LocalPair &local = checked.second;
        // Unreadable files are reported before anything else; only after that are both binary
        // results known to hold values, which the dereferences below rely on.
        if (const std::vector<Error> unreadable = check.unreadable(); !unreadable.empty()) {
          messages().show(MessageKind::Error, qs(cannotCompareText(unreadable)));
          return;
        }
        if (check.Content.identical()) {
          messages().show(MessageKind::Information, QStringLiteral("Files %1 are identical").arg(qs(files.LeftName)));
          return;
        }
        // Either side being binary stops the comparison; a test that was not run reads as false
        // here.
        if (*check.LeftBinary || *check.RightBinary) {
          messages().show(MessageKind::Error, QStringLiteral("Files are binary - text file comparison cannot be done"));
          return;
        }
        // The window is parented to the main window and receives the same message sink, so its own
        // errors appear the way this family's do.
        auto *window = new TfrmCompare(local.left, local.right, host_.window());
        window->setMessageSink(&messages());
        if (local.anyCopy) {
          // Only a side whose local path differs from its original path was copied; that side gets
          // its original path, the other an empty string.
          window->markCopies(local.left != files.LeftPath ? files.LeftPath : std::string(),
                             local.right != files.RightPath ? files.RightPath : std::string());
          // The copies stay while the window is open.
          connect(window, &QObject::destroyed, this, [copies = local.copies] {});
        }
        window->show();
      });
}

void ContentCommands::showVersionsOfCurrentRow() {
  const std::optional<RowFiles> row = filesOfRow(comparison_, grid_->currentIndex());
  if (!row)
    return;
  contentJobs().run<std::string>(
      [leftRoot = comparison_.LeftRoot(), left = row->LeftName, rightRoot = comparison_.RightRoot(),
       right = row->RightName] {
        // A file on another machine is read from a private copy, under its own name.
        const LocalPair local = localPairFor(leftRoot + left, rightRoot + right);
        // Without a copy the original root and name are kept; otherwise the copy's path splits at
        // its last slash, e.g. "/tmp/x/a.dll" into "/tmp/x/" and "a.dll". With no slash at all,
        // npos + 1 wraps to 0, giving an empty folder and the whole path as name.
        auto split = [](const std::string &original, const std::string &root, const std::string &name,
                        const std::string &copy) -> std::pair<std::string, std::string> {
          if (copy == original)
            return {root, name};
          const std::size_t slash = copy.rfind('/');
          return {copy.substr(0, slash + 1), copy.substr(slash + 1)};
        };
        const auto [l1, l2] = split(leftRoot + left, leftRoot, left, local.left);
        const auto [r1, r2] = split(rightRoot + right, rightRoot, right, local.right);
        return ComposeVersionText(l1, l2, r1, r2);
      },
      [this](std::string text) {
        // A modal dialog on the stack: exec() returns only when it is closed.
        TfrmVersion window(qs(text), host_.window());
        window.exec();
      });
}

void ContentCommands::viewImagesOfCurrentRow() {
  const std::optional<RowFiles> row = filesOfRow(comparison_, grid_->currentIndex());
  if (!row)
    return;
  // Each side is shown only when its extension is a viewable image; the other side is handed on as
  // an empty path.
  const bool left = isViewableImageExtension(qs(row->LeftExt));
  const bool right = isViewableImageExtension(qs(row->RightExt));
  if (!left && !right) {
    messages().show(MessageKind::Error, QStringLiteral("File is not in a supported image format"));
    return;
  }
  const QString leftPath = left ? qs(row->LeftPath) : QString(), rightPath = right ? qs(row->RightPath) : QString();
  // With both files local no worker is needed and the viewer opens at once.
  if (!onOtherMachine(row->LeftPath) && !onOtherMachine(row->RightPath)) {
    TfrmImageView window(leftPath, rightPath, host_.window());
    window.exec();
    return;
  }
  // A file on another machine is shown from a private copy.
  contentJobs().run<LocalPair>(
      [l = left ? row->LeftPath : std::string(), r = right ? row->RightPath : std::string()] {
        return localPairFor(l, r);
      },
      [this](LocalPair local) {
        // Only one reason is shown, the left side's when both failed.
        if (local.leftError || local.rightError) {
          messages().show(MessageKind::Error, QStringLiteral("The image could not be copied from the other machine: ") +
                                                  reasonText(local.leftError ? *local.leftError : *local.rightError));
          return;
        }
        TfrmImageView window(qs(local.left), qs(local.right), host_.window());
        window.exec();
      });
}

} // namespace brisvane
