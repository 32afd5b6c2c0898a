// zemconv's import of iCalendar events stopped at each of its steps in turn, and the calendar
// started after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "console/fault_injection.h"
#include "console/testing/power_cut.h"
#include "console/testing/session.h"
#include "conv/conv_testing.h"
#include "desk_files/desk_testing.h"
#include "zem/zem_testing.h"

namespace conv {
namespace {

using testing::calendar_of;
using testing::event;
using testing::vevent;
using testing::zemconv;

const std::string free_event = desk::testing::free_event();

// The import stopped at each of its steps in turn, the program ending there or the disk then
// holding only what was forced onto it: the calendar's next start finds either the files as they
// were or every appointment of the import once, and no intent file.
TEST(IcalPowerCut, AnImportCutShortIsFinishedAtTheNextStartOrNeverBegan) {
  const std::string before = event("0305", "0930", "Budget, plan") + free_event + "0306";
  const std::string after = event("0305", "0930", "Budget, plan") + event("0307", "", "Fair") +
                            event("0311", "0800", "Staff meeting");
  const std::string next_year = event("0102", "1000", "New year");
  const std::string ics = calendar_of(
      vevent("19910305T093000", "Budget, plan") + vevent("19920102T100000", "New year") +
      "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19910307\r\nSUMMARY:Fair\r\nEND:VEVENT\r\n" +
      vevent("19910311T080000", "Staff meeting"));
  for (int cut_at = 1;; ++cut_at) {
    bool finished = false;
    for (const bool power_loss : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "disk stopped at step " << cut_at
                                        << (power_loss ? ", power lost" : ", crashed"));
      console::testing::Session s;
      s.put_file("ZEMEVT91.FIL", before);
      s.put_file("in.ics", ics);
      console::testing::PowerCut power(s.dir(), cut_at);
      {
        const auto old_dir = std::filesystem::current_path();
        std::filesystem::current_path(s.dir());
        const console::ScopedFaultHook stopped(power.hook());
        zemconv({"import", "ical", "in.ics"});
        std::filesystem::current_path(old_dir);
      }
      finished = !power.cut();
      if (power_loss) power.restore_disk();
      EXPECT_EQ(zem::testing::run_calendar(s, {}).error_line, "");
      EXPECT_FALSE(s.has_file("ZEMEVT.JNL"));
      if (s.has_file("ZEMEVT92.FIL")) {
        EXPECT_BYTES(s.file("ZEMEVT91.FIL"), after);
        EXPECT_BYTES(s.file("ZEMEVT92.FIL"), next_year);
      } else {
        EXPECT_BYTES(s.file("ZEMEVT91.FIL"), before);
      }
      if (::testing::Test::HasFailure()) return;
    }
    if (finished) {
      EXPECT_GT(cut_at, 10);
      return;
    }
  }
}

}  // namespace
}  // namespace conv
