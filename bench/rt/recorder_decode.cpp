// Prints the scheduler event records of a recording file (-Dtarvosa.scheduler.recordFile=): one
// line per event with its time since the first record in microseconds, the thread's number and
// what happened, continuation records folded into the line they continue.
//   recorder_decode FILE            every event
//   recorder_decode --waits US FILE only the waits for the CPU longer than US microseconds: a
//                                   thread ready (or woken) until it runs, with the threads that
//                                   ran meanwhile and how long each ran
//   recorder_decode --late FILE     the releases a periodic thread marked with the user event
//                                   "late" (code: microseconds late), split into its wake-up, its
//                                   waits for the CPU and its own running
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tarvosa/scheduler.h"

namespace {

struct Record {
  int kind;
  uint32_t value;
  int thread, a, b;
  std::vector<Record> more;  // the kind-0 records that follow
};

// State values of kind 1.
constexpr int kStateRunning = 0, kStateReady = 3, kStateBlocked = 4;

const char* kindName(int kind) {
  switch (kind) {
    case 1:
      return "state";
    case 2:
      return "preempt";
    case 3:
      return "yield";
    case 4:
      return "backoff";
    case 5:
      return "os-priority";
    case 6:
      return "stop";
    case 7:
      return "name";
    case 8:
      return "monitor-acquired";
    case 9:
      return "monitor-released";
    case 10:
      return "wakeup";
    case 11:
      return "time-overflow";
    case 12:
      return "start";
    case 13:
      return "gc-start";
    case 14:
      return "gc-stop";
    case 15:
      return "running-again";
    case 16:
      return "lost";
    case 17:
      return "user";
    case 18:
      return "monitor-contended";
    case 19:
      return "processor";
    case 24:
      return "sync";
    default:
      return "unknown";
  }
}

const char* stateName(int state) {
  switch (state) {
    case 0:
      return "RUNNING";
    case 2:
      return "NATIVE";
    case 3:
      return "READY";
    case 4:
      return "BLOCKED";
    case 5:
      return "RELEASED";
    case 6:
      return "TERMINATED";
    case 8:
      return "RESCHEDULE";
    case 24:
      return "SYNC";
    default:
      return "?";
  }
}

std::string reasons(uint32_t bits) {
  std::string out;
  for (unsigned i = 0; i < 32; i++) {
    if ((bits >> i & 1) == 0) continue;
    const char* name = tarvosaScheduler_blockingReasonName(1u << i);
    if (!out.empty()) out += "|";
    out += name[0] != 0 ? name : "bit" + std::to_string(i);
  }
  return out.empty() ? "none" : out;
}

std::string text(const std::vector<Record>& chunks) {
  std::string out;
  for (const Record& r : chunks) {
    char c[7] = {char(r.value >> 24), char(r.value >> 16), char(r.value >> 8), char(r.value),
                 char(r.thread),      char(r.a),           char(r.b)};
    for (char ch : c) {
      if (ch == 0) return out;
      out += ch;
    }
  }
  return out;
}

std::vector<Record> read(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) {
    std::perror(path);
    std::exit(1);
  }
  std::vector<Record> records;
  unsigned char b[8];
  while (std::fread(b, 1, 8, f) == 8) {
    Record r{b[0], uint32_t(b[1]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 8 | b[4],
             b[5], b[6],
             b[7], {}};
    if (r.kind == 0 && !records.empty()) records.back().more.push_back(r);
    else records.push_back(r);
  }
  std::fclose(f);
  return records;
}

std::string describe(const Record& r) {
  char line[256];
  uint32_t next = r.more.empty() ? 0 : r.more[0].value;
  switch (r.kind) {
    case 1:
      std::snprintf(line, sizeof line, "%s by t%d%s%s", stateName(r.a), r.b,
                    r.a == kStateBlocked ? " " : "",
                    r.a == kStateBlocked ? reasons(next).c_str() : "");
      return line;
    case 2:
      return "t" + std::to_string(r.a);
    case 4:
      return r.a == 0 ? "yielded the processor" : "row " + std::to_string(r.a);
    case 5:
      return "level " + std::to_string(r.a) + " base " + std::to_string(r.b);
    case 6: {
      uint64_t micros = uint64_t(next) << 32 | r.value;
      return std::to_string(micros) + " us after the start";
    }
    case 7:
      return "\"" + text(r.more) + "\"";
    case 8:
    case 9:
      std::snprintf(line, sizeof line, "object 0x%08" PRIx32, next);
      return line;
    case 10:
      return "woke t" + std::to_string(r.a);
    case 17:
      return "code " + std::to_string(r.a << 8 | r.b) + " \"" + text(r.more) + "\"";
    case 18:
      std::snprintf(line, sizeof line, "object 0x%08" PRIx32 " owned by t%d", next, r.a);
      return line;
    case 19:
      return "processor " + std::to_string(r.a);
    case 24:
      return r.a == 7 ? "sleeps on its event" : "sync by t" + std::to_string(r.b);
    default:
      return "";
  }
}

// Times in ticks (nanoseconds) since the first record: deltas, with kind 11's 64-bit gaps.
std::vector<uint64_t> times(const std::vector<Record>& records) {
  std::vector<uint64_t> out;
  uint64_t now = 0, pending = 0;
  for (const Record& r : records) {
    if (r.kind == 11) {
      pending = (r.more.empty() ? 0 : uint64_t(r.more[0].value) << 32) | r.value;
      out.push_back(now);
      continue;
    }
    bool timed = r.kind != 6;
    if (timed) now += pending + r.value;
    pending = 0;
    out.push_back(now);
  }
  return out;
}

std::string who(int thread, const std::map<int, std::string>& names) {
  auto n = names.find(thread);
  return "t" + std::to_string(thread) + (n != names.end() ? " (" + n->second + ")" : "");
}

void printAll(const std::vector<Record>& records) {
  std::vector<uint64_t> at = times(records);
  std::map<int, std::string> names;
  for (size_t i = 0; i < records.size(); i++) {
    const Record& r = records[i];
    if (r.kind == 7) names[r.thread] = text(r.more);
    std::printf("%12.3f  %-17s t%-3d %s\n", at[i] / 1000.0, kindName(r.kind), r.thread,
                describe(r).c_str());
  }
}

// Who held the CPU while a thread waited for it: from its READY record to its RUNNING record,
// each thread that ran meanwhile with how long.
struct Wait {
  int thread;
  uint64_t ready, running;
  std::map<int, uint64_t> ran;  // holder -> ticks
};

class CpuTracker {
 public:
  // The wait a RUNNING record ends, if any.
  bool step(const Record& r, uint64_t now, Wait* ended) {
    if (r.kind != 1) return false;
    // The holder's stretch ends when it changes state or another thread runs.
    if (holder_ >= 0 && (r.a == kStateRunning || r.thread == holder_)) {
      for (auto& [waiter, w] : waiting_) w.ran[holder_] += now - std::max(holderSince_, w.ready);
      holder_ = -1;
    }
    bool done = false;
    if (r.a == kStateReady) {
      waiting_.emplace(r.thread, Wait{r.thread, now, 0, {}});
    } else if (r.a == kStateRunning) {
      auto w = waiting_.find(r.thread);
      if (w != waiting_.end()) {
        *ended = w->second;
        ended->running = now;
        waiting_.erase(w);
        done = true;
      }
      holder_ = r.thread;
      holderSince_ = now;
    }
    return done;
  }

 private:
  int holder_ = -1;
  uint64_t holderSince_ = 0;
  std::map<int, Wait> waiting_;
};

void printHolders(const std::map<int, uint64_t>& ran, const std::map<int, std::string>& names) {
  for (auto& [t, ticks] : ran) std::printf(" %s ran %.1f us;", who(t, names).c_str(), ticks / 1e3);
}

// A thread that became READY and ran only much later: who held the CPU in between.
void printWaits(const std::vector<Record>& records, double minMicros) {
  std::vector<uint64_t> at = times(records);
  std::map<int, std::string> names;
  CpuTracker cpu;
  int waits = 0;
  for (size_t i = 0; i < records.size(); i++) {
    const Record& r = records[i];
    if (r.kind == 7) names[r.thread] = text(r.more);
    Wait w;
    if (!cpu.step(r, at[i], &w) || (w.running - w.ready) / 1e3 < minMicros) continue;
    waits++;
    std::printf("%12.3f  %s waited %.1f us for the CPU:", w.ready / 1e3,
                who(w.thread, names).c_str(), (w.running - w.ready) / 1e3);
    printHolders(w.ran, names);
    std::printf("\n");
  }
  std::printf("%d waits of at least %.1f us\n", waits, minMicros);
}

// User events "late" (code: lateness in microseconds, recorded as the release ends) split into
// the thread's wake-up (ideal release to its first READY after it blocked), its waits for the
// CPU (with who ran) and its own running.
void printLate(const std::vector<Record>& records) {
  std::vector<uint64_t> at = times(records);
  std::map<int, std::string> names;
  CpuTracker cpu;
  std::map<int, uint64_t> firstReady;  // since the thread last blocked
  std::map<int, Wait> waited;          // the waits since then, summed
  double wakeSum = 0, waitSum = 0, ownSum = 0;
  int late = 0;
  for (size_t i = 0; i < records.size(); i++) {
    const Record& r = records[i];
    if (r.kind == 7) names[r.thread] = text(r.more);
    if (r.kind == 1 && r.a == kStateBlocked) {
      firstReady.erase(r.thread);
      waited.erase(r.thread);
    }
    if (r.kind == 1 && r.a == kStateReady) firstReady.emplace(r.thread, at[i]);
    Wait w;
    if (cpu.step(r, at[i], &w)) {
      Wait& sum = waited.emplace(w.thread, Wait{w.thread, 0, 0, {}}).first->second;
      sum.running += w.running - w.ready;
      for (auto& [t, ticks] : w.ran) sum.ran[t] += ticks;
    }
    if (r.kind != 17 || text(r.more) != "late") continue;
    auto ready = firstReady.find(r.thread);
    if (ready == firstReady.end()) continue;
    late++;
    double lateness = r.a << 8 | r.b;
    double ideal = at[i] / 1e3 - lateness;
    double wake = ready->second / 1e3 - ideal;
    double cpuWait = waited[r.thread].running / 1e3;
    double own = lateness - wake - cpuWait;
    wakeSum += wake;
    waitSum += cpuWait;
    ownSum += own;
    std::printf(
        "%12.3f  %s late %.0f us: wake-up %.1f, waiting for the CPU %.1f,"
        " running %.1f;",
        ideal, who(r.thread, names).c_str(), lateness, wake, cpuWait, own);
    printHolders(waited[r.thread].ran, names);
    std::printf("\n");
  }
  if (late > 0)
    std::printf("%d late releases, mean us: wake-up %.1f, waiting for the CPU %.1f, running %.1f\n",
                late, wakeSum / late, waitSum / late, ownSum / late);
  else std::printf("no late releases recorded\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) {
    printAll(read(argv[1]));
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "--waits") == 0) {
    printWaits(read(argv[3]), std::atof(argv[2]));
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--late") == 0) {
    printLate(read(argv[2]));
    return 0;
  }
  std::fprintf(stderr, "usage: %s [--waits MICROSECONDS | --late] RECORDING\n", argv[0]);
  return 2;
}
