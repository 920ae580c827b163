#include "texts/PrintStatusText.h"

namespace brisvane {

// Negative pages give the empty text, as page 0 does.
std::string printingStatusText(int page) { return page > 0 ? " Printing page " + std::to_string(page) : std::string(); }

} // namespace brisvane
