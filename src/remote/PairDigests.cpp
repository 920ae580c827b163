/*
 * Decides whether file pairs have the same contents by comparing SHA-256 digests that each side
 * computes where its files lie. comparePairDigests sets aside pairs whose known sizes differ. It
 * passes the rest as two name lists, left then right, to digestsOf. digestsOf sends full paths on
 * standard input to the digest script, over the side's ssh session or through a local xargs and
 * sh. It then reads the NUL-ended T/F records back in the order of the names.
 */
#include "remote/PairDigests.h"

#include <functional>
#include <optional>

#include "remote/FolderLocation.h"
#include "remote/RemoteFileCommands.h"
#include "remote/RemoteShell.h"

namespace brisvane {

namespace {

// One record per file: T<hex digest> or F<what the shell or sha256sum said>.
// The file is read through standard input, so no name is ever printed back.
constexpr const char *kDigestScript = R"sh(for p; do
  if h=$( { sha256sum <"$p"; } 2>&1 ); then printf 'T%s\0' "${h%% *}"; else printf 'F%s\0' "$h"; fi
done
)sh";

// hex is filled only when error is empty.
struct Digest {
  std::string hex;            // when read
  std::optional<Error> error; // why not
};
using Digests = std::vector<Digest>;

// Answers one Digest per name, at the name's position; the caller pairs left and right entries by
// that index.
Result<Digests> digestsOf(SshFolders &folders, const std::string &root, const std::vector<std::string> &names,
                          const std::function<bool()> &stop) {
  Result<FolderLocation> location = FolderLocation::parse(root);
  if (!location)
    return std::move(location).error();
  std::string input;
  for (const std::string &n : names) {
    // Each full path ends in NUL, so names with spaces or newlines reach the script as single
    // arguments.
    input += location->path() + n;
    input += '\0';
  }
  std::string output;
  ProcessResult done;
  if (location->isRemote()) {
    const std::shared_ptr<SshSession> ssh = folders.session(location->target());
    Result<SshSession::Answer> ran = ssh->answer(perNameCommand(kDigestScript), stop, input);
    if (!ran)
      return std::move(ran).error();
    output = std::move(ran->output);
    done = std::move(ran->result);
  } else {
    // LC_ALL=C on the script's first line keeps sha256sum's messages in the C locale's words,
    // which hostError matches; the remote command sets it in perNameCommand.
    Result<Subprocess> process =
        Subprocess::start({"xargs", "-0", "-r", "sh", "-c", std::string("LC_ALL=C\n") + kDigestScript, "sh"}, {}, input);
    if (!process)
      return std::move(process).error();
    done = process->finish([&](std::string_view c) { output.append(c); }, stop);
    if (done.stopped)
      return Error(Errc::Cancelled);
  }
  Digests digests;
  std::size_t start = 0;
  for (std::size_t end; (end = output.find('\0', start)) != std::string::npos; start = end + 1) {
    const std::string record = output.substr(start, end - start);
    // The record belongs to the name at the count of digests so far.
    const std::string path = root + names[digests.size() < names.size() ? digests.size() : 0];
    // 65 is 'T' plus the 64 hex characters of a SHA-256 digest; anything else is an F record.
    if (record.size() == 65 && record.front() == 'T')
      digests.push_back({record.substr(1), std::nullopt});
    else
      digests.push_back({{}, hostError(record.empty() ? record : record.substr(1), path)});
    // Output after the last expected record is ignored.
    if (digests.size() == names.size())
      break;
  }
  // Too few records means the run ended early: a lost connection for a remote side, or the local
  // process's error output.
  if (digests.size() != names.size()) {
    if (location->isRemote())
      return Error(Errc::ConnectionLost, location->target().display());
    return hostError(done.errors, root);
  }
  return digests;
}

} // namespace

Result<PairContentsResult> comparePairDigests(SshFolders &folders, const std::string &leftRoot,
                                              const std::string &rightRoot, const std::vector<FilePair> &pairs,
                                              const std::atomic<bool> *cancel) {
  // cancel is read on each call; a null cancel never stops.
  const std::function<bool()> stop = [cancel] { return cancel && cancel->load(); };
  PairContentsResult result;
  // Different is the default, so pairs skipped for their sizes keep it.
  result.verdicts.assign(pairs.size(), PairContent::Different);
  // Pairs whose sizes differ are different without reading.
  std::vector<std::size_t> read;
  std::vector<std::string> leftNames, rightNames;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const FilePair &p = pairs[i];
    // A negative size counts as unknown, so such a pair is read.
    if (p.leftSize >= 0 && p.rightSize >= 0 && p.leftSize != p.rightSize)
      continue;
    read.push_back(i);
    leftNames.emplace_back(p.left);
    rightNames.emplace_back(p.right);
  }
  if (read.empty())
    return result;
  Result<Digests> left = digestsOf(folders, leftRoot, leftNames, stop);
  if (!left)
    return std::move(left).error();
  // Runs only after the left side succeeded; a left failure ends the whole comparison.
  Result<Digests> right = digestsOf(folders, rightRoot, rightNames, stop);
  if (!right)
    return std::move(right).error();
  for (std::size_t k = 0; k < read.size(); ++k) {
    const std::size_t i = read[k];
    const Digest &a = (*left)[k], &b = (*right)[k];
    if (a.error || b.error) {
      result.verdicts[i] = PairContent::Unreadable;
      // When both sides failed, the left side's error is reported.
      result.problems.push_back({i, a.error ? *a.error : *b.error});
      continue;
    }
    result.verdicts[i] = a.hex == b.hex ? PairContent::Identical : PairContent::Different;
  }
  return result;
}

} // namespace brisvane
