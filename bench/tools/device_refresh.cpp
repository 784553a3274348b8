// A benchmark's tool: the driver's device refresh, timed. Each run sends what a refresh sends
// through one host session (installed options, the full query, the active and the completed
// jobs) and the median, fastest and slowest run are printed in milliseconds.
//
//   device-refresh ADDRESS [RUNS]      (ADDRESS host:port; http; 50 runs by default)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/api/bidi.h"

namespace {

constexpr const char* kQueries[] = {
    "/get-printer-attributes?attributes-charset=utf-8&attributes-natural-language=en-us"
    "&document-format=application%2Foctet-stream&requested-attributes=installable-options-actual-"
    "col,sys-obj-id",
    "/get-printer-attributes?attributes-charset=utf-8&attributes-natural-language=en-us"
    "&document-format=application%2Foctet-stream&requested-attributes=all",
    "/get-jobs?attributes-charset=utf-8&attributes-natural-language=en-us&which-jobs=not-completed"
    "&my-jobs=false&limit=50&requested-attributes=date-time-at-creation,job-copies,job-id,"
    "job-id-from-client,job-name,job-originating-user-name,job-state,job-state-reasons,job-uri,"
    "job-message-from-operator",
    "/get-jobs?attributes-charset=utf-8&attributes-natural-language=en-us&which-jobs=completed"
    "&my-jobs=false&limit=50&requested-attributes=date-time-at-completed,job-copies,job-id,"
    "job-id-from-client,job-name,job-originating-user-name,job-state,job-state-reasons,job-uri,"
    "job-message-from-operator",
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: device-refresh ADDRESS [RUNS]\n");
    return 2;
  }
  const std::string address = argv[1];
  // atoi gives 0 for text that is not a number, which the next check rejects with status 2.
  const int runs = argc == 3 ? std::atoi(argv[2]) : 50;
  if (runs < 1) {
    std::fprintf(stderr, "device-refresh: RUNS is a positive number\n");
    return 2;
  }
  // The session and the four buffers are created before timing starts, so their creation is not in
  // any run's time.
  std::unique_ptr<BiDiSession> session(CreateBiDiSession(1, 0));
  std::vector<std::unique_ptr<BiDiDataBuffer>> buffers;
  for (std::size_t i = 0; i < std::size(kQueries); ++i)
    buffers.emplace_back(CreateBiDiDataBuffer());

  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < std::size(kQueries); ++i) {
      // Any failed query ends the tool with status 1 and prints no summary.
      if (!session->Query("http://" + address + kQueries[i], *buffers[i])) {
        std::fprintf(stderr, "device-refresh: query %zu of run %d failed\n", i + 1, run + 1);
        return 1;
      }
    }
    // One run's time spans all four queries, measured in milliseconds on a steady clock.
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(times.begin(), times.end());
  // Median of the sorted times: the middle value for an odd count, or the mean of the two middle
  // values for an even count. Example: runs of 10, 11, 13 and 20 ms give 12 ms.
  const double median = times.size() % 2
                            ? times[times.size() / 2]
                            : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
  std::printf("refresh (4 queries), %d runs: median %.2f ms, fastest %.2f ms, slowest %.2f ms\n",
              runs, median, times.front(), times.back());
  return 0;
}
