// The printed listing of brisvane-cli. Printing draws with Qt, which the
// command line does not load (it would cost every run its start-up): the
// companion program brisvane-print draws the PDF file from rows sent to it
// through a pipe (reports/ListingOrder.h).
#pragma once

#include "reports/ListingOrder.h"

namespace brisvane {

// Prints through the companion found beside this program or in its
// installed companions folder, with no shell and nothing from PATH. True
// when the file was written. The companion prints the status texts unless
// order.quiet; when it cannot run, the failure line is printed here.
bool printThroughCompanion(const ListingOrder &order);

} // namespace brisvane
