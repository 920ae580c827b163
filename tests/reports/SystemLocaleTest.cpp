// The display format read from the system's German and British locales
// (scripts/setup.sh generates them): digit grouping, the decimal mark, the
// day-first date pattern with the locale's separator, the fixed 12-hour time
// pattern, the short date and long time of the hidden time text, and the CSV
// export made with them. Every other test runs in the C locale.
#include <gtest/gtest.h>

#include <clocale>
#include <sstream>

#include "reports/CsvExport.h"
#include "support/CsvExportOf.h"
#include "support/GridBuilder.h"

using namespace brisvane;

namespace {

// Switches every category to a locale for one test, and back to C.
class UseLocale {
public:
  explicit UseLocale(const char *name) : ok_(std::setlocale(LC_ALL, name) != nullptr) {}
  ~UseLocale() { std::setlocale(LC_ALL, "C"); }
  UseLocale(const UseLocale &) = delete;
  UseLocale &operator=(const UseLocale &) = delete;
  bool ok() const { return ok_; }

private:
  bool ok_;
};

std::string csvOf(const ComparisonGrid &grid, const DisplayFormat &format) {
  return testsupport::csvExportOf(grid, format, "/l/", "/r/");
}

} // namespace

// The time pattern stays "h:mm:ssam/pm" whatever the locale's own clock is;
// only its separator follows the locale.
TEST(SystemLocale, GermanAndBritishFormsReachTheGridAndTheExport) {
  const struct {
    const char *name;
    const char *size, *sizeKb, *date, *time, *timeText;
    const char *csvLine; // the row of a.txt
    const char *csvToday;
  } cases[] = {
      {"de_DE.UTF-8", "1.234.567", "1205,6 KB", "31.01.24", "5:05:06pm", "31.01.2024 17:05:06",
       "a.txt,1.234.567,31.01.24,5:05:06pm,,,,,,,,,\r\n", ",07.03.24\r\n"},
      {"en_GB.UTF-8", "1,234,567", "1205.6 KB", "31/01/24", "5:05:06pm", "31/01/24 17:05:06",
       "a.txt,1234567,31/01/24,5:05:06pm,,,,,,,,,\r\n", ",07/03/24\r\n"},
  };
  const auto grid = testsupport::buildGrid({{1, "a.txt", 1234567, 20240131170506}});
  for (const auto &c : cases) {
    const UseLocale locale(c.name);
    ASSERT_TRUE(locale.ok()) << c.name << " is not installed; scripts/setup.sh generates it";
    DisplayFormat f = DisplayFormat::fromCLocale();
    EXPECT_EQ(f.datePattern, "dd/mm/yy") << c.name;
    EXPECT_EQ(grid.cellText(0, col::LeftSize, f), c.size) << c.name;
    EXPECT_EQ(grid.cellText(0, col::LeftDate, f), c.date) << c.name;
    EXPECT_EQ(grid.cellText(0, col::LeftTime, f), c.time) << c.name;
    EXPECT_EQ(grid.cellText(0, col::LeftTimeText, f), c.timeText) << c.name;
    const std::string csv = csvOf(grid, f);
    EXPECT_NE(csv.find(c.csvLine), std::string::npos) << c.name << "\n" << csv;
    EXPECT_NE(csv.find(c.csvToday), std::string::npos) << c.name << "\n" << csv;
    f.sizeInKB = true;
    EXPECT_EQ(grid.cellText(0, col::LeftSize, f), c.sizeKb) << c.name;
  }
}
