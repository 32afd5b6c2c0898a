// The system clock and time zone as the iCalendar conversions meet them: the stamp of an export
// and the local time of an imported UTC time. Nothing else in zemconv reads either.
#include <ctime>

#include "conv/ical_events.h"

namespace conv {
namespace {

DateTime date_time_of(const std::tm& fields) {
  return {{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday},
          {fields.tm_hour, fields.tm_min}};
}

}  // namespace

std::string utc_stamp_now() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

DateTime system_local_time(const DateTime& utc) {
  std::tm fields{};
  fields.tm_year = utc.date.year - 1900;
  fields.tm_mon = utc.date.month - 1;
  fields.tm_mday = utc.date.day;
  fields.tm_hour = utc.time.hour;
  fields.tm_min = utc.time.minute;
  const std::time_t moment = timegm(&fields);
  std::tm local{};
  localtime_r(&moment, &local);
  return date_time_of(local);
}

}  // namespace conv
