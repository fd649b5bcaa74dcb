// The calendar arithmetic beside the same computations done with <chrono>.
// Each benchmark walks the same table of dates from the years 1563..9999.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "datelib/calendar.h"
#include "datelib/internal/calendar_internal.h"
#include "tests/datelib/days_year_by_year.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

using namespace std::chrono;

// The loops below mask a running counter with kDates - 1: 4095 & 4095 is the last entry and 4096 &
// 4095 is 0 again. With a size that is not a power of two the mask would skip entries.
constexpr size_t kDates = 4096;   // a power of two, so the index wraps with a mask

// Both vectors hold the same days in the same order, so entry i means one date whichever form a
// benchmark reads.
struct Sample {
  std::vector<DateRec> dates;
  std::vector<year_month_day> ymds;
};

// The table is built on the first call and shared afterwards. Each benchmark that uses it calls
// this before its timed loop, so the building is not measured. The fixed seed gives paired
// benchmarks the same dates.
const Sample& Dates() {
  static const Sample sample = [] {
    Sample s;
    const sys_days first{year{1563} / January / 1};
    const sys_days last{year{9999} / December / 31};
    std::mt19937 random(1563);
    // Both ends of the range can be drawn. The difference is 3081550 days, so 0 gives 1 January
    // 1563 and 3081550 gives 31 December 9999.
    std::uniform_int_distribution<int> pick(0, (last - first).count());
    for (size_t i = 0; i < kDates; ++i) {
      const year_month_day ymd{first + days{pick(random)}};
      s.ymds.push_back(ymd);
      // The braces refuse narrowing, hence the casts; <chrono> converts a month or a day to a
      // number only when asked explicitly.
      s.dates.push_back(DateRec{static_cast<int16_t>(int{ymd.year()}),
                                static_cast<int16_t>(unsigned{ymd.month()}),
                                static_cast<int16_t>(unsigned{ymd.day()})});
    }
    return s;
  }();
  return sample;
}

using oracle::DaysBetweenYearByYear;   // the count visiting every year, for scale

using DayCounter = double (*)(DateRec, DateRec);

// The count from the first day of 1563 to each date of the table, so the
// spans reach over the whole range.
template <DayCounter Count>
void BM_DaysFrom1563(benchmark::State& state) {
  const auto& dates = Dates().dates;
  const DateRec start{1563, 1, 1};
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(Count(start, dates[i++ & (kDates - 1)]));
  state.SetItemsProcessed(state.iterations());
}

void BM_ChronoDaysBetween(benchmark::State& state) {
  const auto& ymds = Dates().ymds;
  const year_month_day start{year{1563} / January / 1};
  size_t i = 0;
  for (auto _ : state) {
    // Both dates go from calendar fields to day counts inside the loop, because the subtraction
    // needs sys_days and that conversion is the work being compared.
    benchmark::DoNotOptimize((sys_days{ymds[i++ & (kDates - 1)]} - sys_days{start}).count());
  }
  state.SetItemsProcessed(state.iterations());
}

// The full span at once, 1 January 1563 to 31 December 9999.
template <DayCounter Count>
void BM_DaysFullSpan(benchmark::State& state) {
  // These stay non-const so that DoNotOptimize makes the compiler assume they may have changed;
  // otherwise the count over two constants could be worked out once or at compile time.
  DateRec a{1563, 1, 1}, b{9999, 12, 31};
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(Count(a, b));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_CompareDates(benchmark::State& state) {
  const auto& dates = Dates().dates;
  size_t i = 0;
  for (auto _ : state) {
    // One counter value serves both indices, so each date meets its neighbour; at k = 4095 the
    // neighbour is entry 0.
    const size_t k = i++;
    benchmark::DoNotOptimize(CompareDates(dates[k & (kDates - 1)], dates[(k + 1) & (kDates - 1)]));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ChronoCompare(benchmark::State& state) {
  const auto& ymds = Dates().ymds;
  size_t i = 0;
  for (auto _ : state) {
    const size_t k = i++;
    const year_month_day& a = ymds[k & (kDates - 1)];
    const year_month_day& b = ymds[(k + 1) & (kDates - 1)];
    // Equal gives 0, a later first date 1 and an earlier one 2.
    benchmark::DoNotOptimize(a == b ? 0 : a > b ? 1 : 2);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DayOfWeek(benchmark::State& state) {
  const auto& dates = Dates().dates;
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(DayOfWeek(dates[i++ & (kDates - 1)]));
  state.SetItemsProcessed(state.iterations());
}

void BM_ChronoWeekday(benchmark::State& state) {
  const auto& ymds = Dates().ymds;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(weekday{sys_days{ymds[i++ & (kDates - 1)]}}.c_encoding());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_NextDay(benchmark::State& state) {
  const auto& dates = Dates().dates;
  size_t i = 0;
  for (auto _ : state) {
    // NextDay changes its argument in place, so it works on a copy and the shared table stays as
    // it was.
    DateRec d = dates[i++ & (kDates - 1)];
    NextDay(d);
    benchmark::DoNotOptimize(d);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ChronoNextDay(benchmark::State& state) {
  const auto& ymds = Dates().ymds;
  size_t i = 0;
  for (auto _ : state) {
    // Going through the day count carries over month and year ends: 31 December 1999 plus one day
    // gives 1 January 2000.
    const year_month_day next{sys_days{ymds[i++ & (kDates - 1)]} + days{1}};
    benchmark::DoNotOptimize(next);
  }
  state.SetItemsProcessed(state.iterations());
}

}   // namespace

BENCHMARK(BM_DaysFrom1563<DaysBetween>);
BENCHMARK(BM_DaysFrom1563<DaysBetweenYearByYear>);
BENCHMARK(BM_ChronoDaysBetween);
BENCHMARK(BM_DaysFullSpan<DaysBetween>);
BENCHMARK(BM_DaysFullSpan<DaysBetweenYearByYear>);
BENCHMARK(BM_CompareDates);
BENCHMARK(BM_ChronoCompare);
BENCHMARK(BM_DayOfWeek);
BENCHMARK(BM_ChronoWeekday);
BENCHMARK(BM_NextDay);
BENCHMARK(BM_ChronoNextDay);

BENCHMARK_MAIN();
