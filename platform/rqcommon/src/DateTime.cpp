/*
 * Holds a date, time of day, millisecond and offset as plain fields, compared field by field.
 */
#include <rqcommon/DateTime.h>

namespace RQ {

// The default value has every field zero.
DateTime::DateTime() : DateTime(0, 0, 0, 0, 0, 0, 0, 0) {}

DateTime::DateTime(std::uint16_t year, std::uint8_t month, std::uint8_t day, std::uint8_t hour, std::uint8_t minute,
                   std::uint8_t second, std::uint32_t millisecond, std::int16_t offset)
    : year_(year),
      month_(month),
      day_(day),
      hour_(hour),
      minute_(minute),
      second_(second),
      millisecond_(millisecond),
      offset_(offset)
{
}

DateTime::DateTime(const DateTime& other) = default;
DateTime::~DateTime() = default;
DateTime& DateTime::operator=(const DateTime& other) = default;

// All eight fields are compared, offset included, so two values that differ only in offset compare
// unequal.
bool DateTime::operator==(const DateTime& o) const
{
    return year_ == o.year_ && month_ == o.month_ && day_ == o.day_ && hour_ == o.hour_ && minute_ == o.minute_ &&
           second_ == o.second_ && millisecond_ == o.millisecond_ && offset_ == o.offset_;
}

} // namespace RQ
