// Date: a time in milliseconds since 1970 (UTC) read and written in local or UTC fields.
#include <cmath>
#include <cstdio>

#include "swf/avm1/vm.h"

namespace swf::avm1 {

namespace {

// 24 * 60 * 60 * 1000.
constexpr double kMsPerDay = 86400000.0;

// Days since 1970-01-01 of a proleptic Gregorian date (month 0-11, may overflow).
double daysFromCivil(double year, double month, double day) {
  // Months outside 0-11 carry into the year first: month 13 of 2000 becomes month 1 of 2001, and
  // month -1 becomes month 11 of the year before.
  year += std::floor(month / 12);
  month = std::fmod(month, 12);
  if (month < 0) month += 12;
  // The year is counted from March so the leap day falls at its end. 400-year eras of 146097 days
  // keep the arithmetic right for negative years.
  const double y = month < 2 ? year - 1 : year;
  const double era = std::floor(y / 400);
  const double yoe = y - era * 400;
  const double mp = month < 2 ? month + 10 : month - 2;  // March first
  const double doy = std::floor((153 * mp + 2) / 5);
  const double doe = yoe * 365 + std::floor(yoe / 4) - std::floor(yoe / 100) + doy;
  // 719468 moves the day count from year 0 to 1970. For 1970, month 0, day 1 the era part gives
  // 719468, so the result is 0. Days past a month's end simply carry on linearly.
  return era * 146097 + doe - 719468 + day - 1;
}

struct Fields {
  double year, month, day, hours, minutes, seconds, ms, weekday;
};

// This inverts daysFromCivil, and floor keeps times before 1970 correct. Day 0 is a Thursday,
// which is why the weekday is (days + 4) mod 7, folded into 0-6 for negative days.
Fields split(double t) {
  const double days = std::floor(t / kMsPerDay);
  double rest = t - days * kMsPerDay;
  Fields f{};
  const double z = days + 719468;
  const double era = std::floor(z / 146097);
  const double doe = z - era * 146097;
  const double yoe = std::floor((doe - std::floor(doe / 1460) + std::floor(doe / 36524) - std::floor(doe / 146096)) / 365);
  const double doy = doe - (365 * yoe + std::floor(yoe / 4) - std::floor(yoe / 100));
  const double mp = std::floor((5 * doy + 2) / 153);
  f.day = doy - std::floor((153 * mp + 2) / 5) + 1;
  f.month = mp < 10 ? mp + 2 : mp - 10;
  f.year = yoe + era * 400 + (f.month < 2 ? 1 : 0);
  f.hours = std::floor(rest / 3600000);
  rest -= f.hours * 3600000;
  f.minutes = std::floor(rest / 60000);
  rest -= f.minutes * 60000;
  f.seconds = std::floor(rest / 1000);
  f.ms = rest - f.seconds * 1000;
  f.weekday = std::fmod(days + 4, 7);
  if (f.weekday < 0) f.weekday += 7;
  return f;
}

// Fields are summed with no range check, so overflowing hours or minutes roll into the next day or
// hour.
double join(const Fields& f) {
  return daysFromCivil(f.year, f.month, f.day) * kMsPerDay + f.hours * 3600000 + f.minutes * 60000 +
         f.seconds * 1000 + f.ms;
}

// Times beyond 8.64e15 ms either side of 1970 are invalid and become NaN. Fractions of a
// millisecond are truncated toward zero.
double clip(double t) { return std::isfinite(t) && std::fabs(t) <= 8.64e15 ? std::trunc(t) : NAN; }

// Objects that are not Dates read as NaN, and setTime leaves them unchanged.
double getTime(Object* self) {
  return self && self->kind == ObjectKind::Date ? self->primitive.asNumber() : NAN;
}
void setTime(Object* self, double t) {
  if (self && self->kind == ObjectKind::Date) self->primitive = Value(clip(t));
}

// The host offset is added to the UTC time to give the local clock time as milliseconds.
double localOf(Vm& vm, double t) { return t + vm.host().localOffsetMs(t); }
// The zone's offset is known by UTC time: a first guess with the offset at `local` read as
// UTC, then the offset at that guess, which is right on both sides of a daylight-saving change.
double utcOf(Vm& vm, double local) {
  const double guess = local - vm.host().localOffsetMs(local);
  return local - vm.host().localOffsetMs(guess);
}

// Fields from the arguments of the Date constructor and Date.UTC.
double fromArgs(Vm& vm, Args& a) {
  // Day defaults to 1 and every other missing field to 0. A single non-finite field makes the
  // whole date NaN.
  Fields f{};
  double* slots[] = {&f.year, &f.month, &f.day, &f.hours, &f.minutes, &f.seconds, &f.ms};
  f.day = 1;
  for (std::size_t i = 0; i < 7 && i < a.size(); ++i) *slots[i] = vm.toNumber(a[i]);
  for (double* s : slots)
    if (!std::isfinite(*s)) return NAN;
  for (double* s : slots) *s = ToInteger(*s);
  // Years 0 to 99 are read as 1900 to 1999, so new Date(99, 0) is January 1999.
  if (f.year >= 0 && f.year <= 99) f.year += 1900;
  return join(f);
}

Value dateConstruct(Vm& vm, Object* self, Args& a) {
  self->kind = ObjectKind::Date;
  double t;
  // No arguments give the current time. One argument is taken as milliseconds. Two or more are
  // local fields converted to UTC.
  if (a.size() == 0) t = vm.host().dateNowMs();
  else if (a.size() == 1) t = vm.toNumber(a[0]);
  else t = utcOf(vm, fromArgs(vm, a));
  self->primitive = Value(clip(t));
  return Value(self);
}

std::string describe(Vm& vm, double t) {
  if (std::isnan(t)) return "Invalid Date";
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const double offset = vm.host().localOffsetMs(t);
  // Fields are split from the local time. The offset in whole minutes is printed as sign, hours
  // and minutes, so a zero offset at time 0 gives "Thu Jan 1 00:00:00 GMT+0000 1970".
  const Fields f = split(t + offset);
  const int minutes = static_cast<int>(offset / 60000);
  const int absMinutes = minutes < 0 ? -minutes : minutes;
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s %s %d %02d:%02d:%02d GMT%c%02d%02d %.0f", days[static_cast<int>(f.weekday)],
                months[static_cast<int>(f.month)], static_cast<int>(f.day), static_cast<int>(f.hours),
                static_cast<int>(f.minutes), static_cast<int>(f.seconds), minutes < 0 ? '-' : '+',
                absMinutes / 60, absMinutes % 60, f.year);
  return buf;
}

// Calling Date without new ignores its arguments and returns the current time as a string.
Value dateCall(Vm& vm, Object*, Args&) { return Value(describe(vm, vm.host().dateNowMs())); }
Value toStringFn(Vm& vm, Object* self, Args&) { return Value(describe(vm, getTime(self))); }
Value getTimeFn(Vm&, Object* self, Args&) { return Value(getTime(self)); }
Value setTimeFn(Vm& vm, Object* self, Args& a) {
  setTime(self, vm.toNumber(a[0]));
  // The returned value is the stored one after clipping, so NaN for out-of-range input.
  return Value(getTime(self));
}
Value timezoneOffset(Vm& vm, Object* self, Args&) {
  const double t = getTime(self);
  if (std::isnan(t)) return Value(NAN);
  // The sign is reversed and the unit is minutes: a zone 60 minutes ahead of UTC gives -60.
  return Value(-vm.host().localOffsetMs(t) / 60000);
}
// Unlike the constructor, the fields are taken as UTC, with no local conversion.
Value utcFn(Vm& vm, Object*, Args& a) { return Value(clip(fromArgs(vm, a))); }

// The first seven entries match the order of the Fields slots. kWeekday and kShortYear are used
// only as getter indices.
enum Field { kYear, kMonth, kDay, kHours, kMinutes, kSeconds, kMs, kWeekday, kShortYear };

template <Field F, bool Utc>
Value getter(Vm& vm, Object* self, Args&) {
  const double t = getTime(self);
  if (std::isnan(t)) return Value(NAN);
  const Fields f = split(Utc ? t : localOf(vm, t));
  const double values[] = {f.year, f.month, f.day, f.hours, f.minutes, f.seconds, f.ms, f.weekday, f.year - 1900};
  // F indexes the values list, so kShortYear reads f.year - 1900.
  return Value(values[F]);
}

// Setters take the field and, like the constructor, the finer fields after it.
template <Field F, bool Utc>
Value setter(Vm& vm, Object* self, Args& a) {
  double t = getTime(self);
  // On an invalid date only setFullYear starts again from time 0. Every other setter, setYear
  // included, returns NaN.
  if (std::isnan(t)) {
    if (F != kYear) return Value(NAN);
    t = 0;
  }
  Fields f = split(Utc ? t : localOf(vm, t));
  double* slots[] = {&f.year, &f.month, &f.day, &f.hours, &f.minutes, &f.seconds, &f.ms};
  // Writing begins at the named field and continues into finer ones: setHours(1, 2) fills hours
  // and minutes. Arguments past milliseconds are ignored.
  const int first = F == kShortYear ? 0 : static_cast<int>(F);
  for (std::size_t i = 0; i < a.size() && first + i < 7; ++i) {
    const double v = vm.toNumber(a[i]);
    // A non-finite argument makes the date itself invalid, not just the call.
    if (!std::isfinite(v)) {
      setTime(self, NAN);
      return Value(NAN);
    }
    *slots[first + i] = ToInteger(v);
  }
  if (F == kShortYear && f.year >= 0 && f.year <= 99) f.year += 1900;
  // Out-of-range fields roll over in join, so setMonth(13) lands in February of the next year.
  const double joined = join(f);
  setTime(self, Utc ? joined : utcOf(vm, joined));
  return Value(getTime(self));
}

}  // namespace

void InstallDateBuiltins(Vm& vm) {
  Object* proto = vm.newObject();
  vm.dateProto = proto;
  Object* date = vm.newNative(dateCall, dateConstruct);
  vm.hidden(date, "prototype", proto);
  vm.hidden(proto, "constructor", date);
  vm.method(date, "UTC", utcFn);
  vm.method(proto, "toString", toStringFn);
  vm.method(proto, "valueOf", getTimeFn);
  vm.method(proto, "getTime", getTimeFn);
  vm.method(proto, "setTime", setTimeFn);
  vm.method(proto, "getTimezoneOffset", timezoneOffset);
  vm.method(proto, "getFullYear", getter<kYear, false>);
  vm.method(proto, "getYear", getter<kShortYear, false>);
  vm.method(proto, "getMonth", getter<kMonth, false>);
  vm.method(proto, "getDate", getter<kDay, false>);
  vm.method(proto, "getDay", getter<kWeekday, false>);
  vm.method(proto, "getHours", getter<kHours, false>);
  vm.method(proto, "getMinutes", getter<kMinutes, false>);
  vm.method(proto, "getSeconds", getter<kSeconds, false>);
  vm.method(proto, "getMilliseconds", getter<kMs, false>);
  vm.method(proto, "getUTCFullYear", getter<kYear, true>);
  vm.method(proto, "getUTCMonth", getter<kMonth, true>);
  vm.method(proto, "getUTCDate", getter<kDay, true>);
  vm.method(proto, "getUTCDay", getter<kWeekday, true>);
  vm.method(proto, "getUTCHours", getter<kHours, true>);
  vm.method(proto, "getUTCMinutes", getter<kMinutes, true>);
  vm.method(proto, "getUTCSeconds", getter<kSeconds, true>);
  vm.method(proto, "getUTCMilliseconds", getter<kMs, true>);
  vm.method(proto, "setFullYear", setter<kYear, false>);
  vm.method(proto, "setYear", setter<kShortYear, false>);
  vm.method(proto, "setMonth", setter<kMonth, false>);
  vm.method(proto, "setDate", setter<kDay, false>);
  vm.method(proto, "setHours", setter<kHours, false>);
  vm.method(proto, "setMinutes", setter<kMinutes, false>);
  vm.method(proto, "setSeconds", setter<kSeconds, false>);
  vm.method(proto, "setMilliseconds", setter<kMs, false>);
  vm.method(proto, "setUTCFullYear", setter<kYear, true>);
  vm.method(proto, "setUTCMonth", setter<kMonth, true>);
  vm.method(proto, "setUTCDate", setter<kDay, true>);
  vm.method(proto, "setUTCHours", setter<kHours, true>);
  vm.method(proto, "setUTCMinutes", setter<kMinutes, true>);
  vm.method(proto, "setUTCSeconds", setter<kSeconds, true>);
  vm.method(proto, "setUTCMilliseconds", setter<kMs, true>);
  vm.hidden(vm.global(), "Date", date);
}

}  // namespace swf::avm1
