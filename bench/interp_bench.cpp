// Interpreter benchmark: each program of bench/java/bench run through the interpreter in a test
// VM, its static run(int) timed from VM code, in the format of bench/java/host/Main.java for a
// host JVM. Usage: bench_interp <program> <size> <runs>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "engine/program_vm.h"

namespace {

// The allocation program keeps a tree of 2^13 nodes and builds more; the collector needs room.
constexpr uint32_t kHeapBytes = 64u << 20;
constexpr int32_t kStackSlots = 1 << 15;

double seconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: bench_interp <program> <size> <runs>\n");
    return 2;
  }
  std::string program = argv[1];
  int32_t size = atoi(argv[2]);
  int32_t runs = std::max(1, atoi(argv[3]));
  ProgramVM v(kHeapBytes, kStackSlots);
  if (v.startResult != 0 || v.bind("java/lang/Object", kObjectNatives, 1) != 1) {
    fprintf(stderr, "bench_interp: the VM did not start: %s\n", v.message().c_str());
    return 1;
  }
  v.setWellKnownClasses();
  std::vector<double> times;
  int32_t checksum = 0;
  for (int32_t i = 0; i < runs; i++) {
    double start = seconds();
    tarvosaInterpreter_pushInt(v.ct, size);
    TarvosaObject uncaught = v.callStatic("bench/" + program, "run", "(I)I", 1);
    times.push_back(seconds() - start);
    if (uncaught != NULL) {
      fprintf(stderr, "bench_interp: %s threw\n", program.c_str());
      return 1;
    }
    checksum = tarvosaInterpreter_popInt(v.ct);
  }
  std::sort(times.begin(), times.end());
  printf("%s %d: checksum %d, best %.3f s, median %.3f s\n", program.c_str(), size, checksum,
         times[0], times[times.size() / 2]);
  return 0;
}
