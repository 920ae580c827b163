// `brisvane-cli --list-stream FORMAT [--depth N] [--gitignore] FOLDER`: the
// host side of a comparison with a folder on this machine made from
// another one. Writes the tree's record stream to standard output.
#pragma once

namespace brisvane {

// Runs the mode on the arguments after `--list-stream`; returns the exit
// status: 0 the stream is written (its end record carries the listing's
// own status), 1 FOLDER is not a folder or the output could not be
// written, 2 bad arguments or a format this program does not write.
int runListStream(int argc, char **argv);

} // namespace brisvane
