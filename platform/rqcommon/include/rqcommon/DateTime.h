// A calendar date and time with milliseconds and an offset from UTC in whole hours.
#ifndef RQCOMMON_DATETIME_H
#define RQCOMMON_DATETIME_H

#include <rqcommon/Api.h>

#include <cstdint>

namespace RQ {

// The setters store any value without checking the calendar, so setMonth(13) keeps 13.
class RQCOMMON_API DateTime {
public:
    // A default-made value is all zeros.
    DateTime();
    DateTime(std::uint16_t year, std::uint8_t month, std::uint8_t day, std::uint8_t hour, std::uint8_t minute,
             std::uint8_t second, std::uint32_t millisecond = 0, std::int16_t offset = 0);
    DateTime(const DateTime& other);
    ~DateTime();
    DateTime& operator=(const DateTime& other);

    std::uint16_t getYear() const { return year_; }
    std::uint8_t getMonth() const { return month_; }
    std::uint8_t getDay() const { return day_; }
    std::uint8_t getHour() const { return hour_; }
    std::uint8_t getMinute() const { return minute_; }
    std::uint8_t getSecond() const { return second_; }
    std::uint32_t getMillisecond() const { return millisecond_; }
    // Hours east of UTC.
    std::int16_t getOffset() const { return offset_; }

    void setYear(std::uint16_t value) { year_ = value; }
    void setMonth(std::uint8_t value) { month_ = value; }
    void setDay(std::uint8_t value) { day_ = value; }
    void setHour(std::uint8_t value) { hour_ = value; }
    void setMinute(std::uint8_t value) { minute_ = value; }
    void setSecond(std::uint8_t value) { second_ = value; }
    void setMillisecond(std::uint32_t value) { millisecond_ = value; }
    // Negative values are zones west of UTC. Offsets are whole hours, so a half-hour zone cannot
    // be held.
    void setOffset(std::int16_t value) { offset_ = value; }

    bool operator==(const DateTime& other) const;
    bool operator!=(const DateTime& other) const { return !(*this == other); }

private:
    // Four 32-bit words (with padding).
    std::uint16_t year_;
    std::uint8_t month_;
    std::uint8_t day_;
    std::uint8_t hour_;
    std::uint8_t minute_;
    std::uint8_t second_;
    // The year through second fields take 7 bytes, and one byte of padding puts this 4-byte field
    // at byte 8.
    std::uint32_t millisecond_;
    // This field takes bytes 12 and 13, and two bytes of padding round the size up to 16.
    std::int16_t offset_;
};

// The build fails when an added or retyped field changes the 16-byte size.
static_assert(sizeof(DateTime) == 16, "RQ::DateTime is four 32-bit words");

} // namespace RQ

#endif
