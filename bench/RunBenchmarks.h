// The end of a benchmark program that reads options of its own first: the library gets the rest.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

inline int runBenchmarks(std::vector<char*>& rest) {
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
