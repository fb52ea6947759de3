// The scheduler event recorder's format over a test heap's byte arrays: timed records and their
// overflow, continuations of values and text, the room rule, starting, switching and stopping, and
// the records of monitor traffic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "heap/heap_fixture.h"
#include "tarvosa/monitor.h"
#include "tarvosa/recorder.h"
#include "tarvosa/scheduler.h"

namespace {

struct Record {
  int kind;
  uint32_t value;
  int thread, a, b;
};

constexpr uint32_t kMaskAll = 0xFFFFFFFFu;
constexpr uint64_t kStart = 1000000;

class Recorder : public ::testing::Test {
 protected:
  TestHeap heap;
  TarvosaVMData* vm = heap.vm;
  TarvosaThreadContext* ct = heap.ct;

  void SetUp() override {
    ct->state = TARVOSA_STATE_RUNNING;
    ASSERT_EQ(tarvosaScheduler_initLocks(vm), 0);
  }

  TarvosaObject buffer(int32_t length) {
    TarvosaObject array = tarvosaAlloc_allocByteArray(ct, length);
    EXPECT_NE(array, nullptr);
    return array;
  }
  // Installs buffer as a fresh start would, without the start's own records.
  // Stamped at kStart, or (clock) now for the entry points that read the counter themselves.
  void install(TarvosaObject array, uint32_t mask = kMaskAll, bool clock = false) {
    vm->recorderBuffer = array;
    vm->recorderMask = mask;
    vm->recorderLength = 0;
    vm->recorderLastStamp = clock ? tarvosaScheduler_readTimestamp() : kStart;
  }
  std::vector<Record> records(TarvosaObject array, int32_t length) {
    std::vector<Record> out;
    for (int32_t at = 0; at + TARVOSA_RECORD_BYTES <= length; at += TARVOSA_RECORD_BYTES) {
      auto byte = [&](int i) { return tarvosaArray_getByte(array, at + i) & 0xFF; };
      out.push_back(
          {static_cast<int>(byte(0)), byte(1) << 24 | byte(2) << 16 | byte(3) << 8 | byte(4),
           static_cast<int>(byte(5)), static_cast<int>(byte(6)), static_cast<int>(byte(7))});
    }
    return out;
  }
  std::vector<Record> written() { return records(vm->recorderBuffer, vm->recorderLength); }
  // Seven characters of a kind-0 record.
  std::string chars(const Record& r) {
    uint8_t c[7] = {
        uint8_t(r.value >> 24), uint8_t(r.value >> 16), uint8_t(r.value >> 8), uint8_t(r.value),
        uint8_t(r.thread),      uint8_t(r.a),           uint8_t(r.b)};
    return std::string(reinterpret_cast<char*>(c), 7);
  }
  TarvosaObject javaString(const std::u16string& text) {
    TarvosaObject s = tarvosaAlloc_allocCharArray(ct, static_cast<int32_t>(text.size()));
    for (size_t i = 0; i < text.size(); i++)
      tarvosaArray_setChar(s, static_cast<int32_t>(i), text[i]);
    return s;
  }
};

TEST_F(Recorder, WithoutBufferNothingIsWritten) {
  vm->recorderMask = kMaskAll;
  EXPECT_EQ(tarvosaScheduler_recordEventAt(ct, vm, TARVOSA_EVENT_YIELD, 0, 0, kStart), 0);
  EXPECT_FALSE(tarvosaScheduler_eventEnabled(vm, TARVOSA_EVENT_YIELD));
  tarvosaScheduler_recordStateEvent(vm, ct, 0);
  EXPECT_EQ(vm->recorderLength, 0);
}

// A record needs 8 bytes before the last 3: lengths below 11 take none, 19 takes two.
TEST_F(Recorder, RoomLeavesThreeBytesAtTheEnd) {
  struct Case {
    int32_t length;
    int32_t records;
  };
  for (Case c : {Case{0, 0}, Case{10, 0}, Case{11, 1}, Case{18, 1}, Case{19, 2}, Case{27, 3}}) {
    install(buffer(c.length));
    int32_t n = 0;
    for (int i = 0; i < 5; i++) n += tarvosaScheduler_recordEventAt(ct, vm, 3, 0, 0, kStart);
    EXPECT_EQ(n, c.records) << c.length;
    EXPECT_EQ(vm->recorderLength, 8 * c.records) << c.length;
  }
}

TEST_F(Recorder, TimedRecordsCarryTicksSinceThePreviousOne) {
  install(buffer(200));
  ct->threadIndex = 0x1234;  // only the low byte is recorded
  tarvosaScheduler_recordEventAt(ct, vm, TARVOSA_EVENT_PREEMPT, 7, 9, kStart + 0x01020304);
  tarvosaScheduler_recordEventAt(NULL, vm, TARVOSA_EVENT_YIELD, 0, 0, kStart + 0x01020304 + 5);
  // A counter that went back: delta 0 and the stamp kept, so the next delta counts from it.
  tarvosaScheduler_recordEventAt(ct, vm, TARVOSA_EVENT_YIELD, 0, 0, kStart);
  tarvosaScheduler_recordEventAt(ct, vm, TARVOSA_EVENT_YIELD, 0, 0, kStart + 0x01020304 + 7);
  std::vector<Record> r = written();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].kind, TARVOSA_EVENT_PREEMPT);
  EXPECT_EQ(r[0].value, 0x01020304u);
  EXPECT_EQ(r[0].thread, 0x34);
  EXPECT_EQ(r[0].a, 7);
  EXPECT_EQ(r[0].b, 9);
  EXPECT_EQ(r[1].value, 5u);
  EXPECT_EQ(r[1].thread, 0);
  EXPECT_EQ(r[2].value, 0u);
  EXPECT_EQ(r[3].value, 2u);
}

// More than 2^32 ticks apart: kind 11 with the low half, kind 0 with the high half, then the
// event with delta 0.
TEST_F(Recorder, LongGapsCostTwoRecords) {
  install(buffer(100));
  uint64_t gap = (uint64_t{5} << 32) + 77;
  EXPECT_EQ(tarvosaScheduler_recordEventAt(ct, vm, TARVOSA_EVENT_YIELD, 0, 0, kStart + gap), 1);
  std::vector<Record> r = written();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].kind, TARVOSA_EVENT_TIME_OVERFLOW);
  EXPECT_EQ(r[0].value, 77u);
  EXPECT_EQ(r[1].kind, TARVOSA_EVENT_CONTINUATION);
  EXPECT_EQ(r[1].value, 5u);
  EXPECT_EQ(r[2].kind, TARVOSA_EVENT_YIELD);
  EXPECT_EQ(r[2].value, 0u);
  EXPECT_EQ(vm->recorderLastStamp, kStart + gap);
}

TEST_F(Recorder, TextGoesInChunksOfSeven) {
  struct Case {
    const char* c;  // C string, or NULL
    std::vector<std::string> chunks;
  };
  using S = std::string;
  const Case cases[] = {
      {NULL, {S("<null>\0", 7)}},
      {"", {S(7, '\0')}},
      {"abcdefg", {"abcdefg", S(7, '\0')}},
      {"abcdefgh", {"abcdefg", S("h\0\0\0\0\0\0", 7)}},
  };
  for (const Case& c : cases) {
    install(buffer(100));
    tarvosaScheduler_writeCString(vm, c.c);
    std::vector<Record> r = written();
    ASSERT_EQ(r.size(), c.chunks.size()) << (c.c ? c.c : "NULL");
    for (size_t i = 0; i < r.size(); i++) {
      EXPECT_EQ(r[i].kind, 0);
      EXPECT_EQ(chars(r[i]), c.chunks[i]);
    }
  }
  // Java strings: no zero chunk after a multiple of 7; codes above 127 become '?'.
  struct JavaCase {
    std::u16string text;
    std::vector<std::string> chunks;
  };
  const JavaCase javaCases[] = {
      {u"Tar_ab1", {"Tar_ab1"}},
      {u"main", {S("main\0\0\0", 7)}},
      {u"r\u00e9el\u4e2dxyz", {"r?el?xy", S("z\0\0\0\0\0\0", 7)}},
  };
  for (const JavaCase& c : javaCases) {
    install(buffer(100));
    tarvosaScheduler_writeJavaString(vm, javaString(c.text));
    std::vector<Record> r = written();
    ASSERT_EQ(r.size(), c.chunks.size());
    for (size_t i = 0; i < r.size(); i++) EXPECT_EQ(chars(r[i]), c.chunks[i]);
  }
}

// Bit 17 enables user events; the code's two low bytes go into a and b, the text follows.
TEST_F(Recorder, UserEventsNeedTheirBit) {
  install(buffer(100), kMaskAll & ~(1u << TARVOSA_EVENT_USER), true);
  tarvosaScheduler_recordUserEvent(ct, 0x10203, javaString(u"x"));
  EXPECT_EQ(vm->recorderLength, 0);
  install(buffer(100), kMaskAll, true);
  tarvosaScheduler_recordUserEvent(ct, 0x10203, javaString(u"x"));
  std::vector<Record> r = written();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].kind, TARVOSA_EVENT_USER);
  EXPECT_EQ(r[0].a, 2);
  EXPECT_EQ(r[0].b, 3);
  EXPECT_EQ(chars(r[1]), std::string("x\0\0\0\0\0\0", 7));
}

// Monitor records carry the object's address; bit 13 enables both ends of collector work.
TEST_F(Recorder, MonitorAndCollectorRecords) {
  TarvosaObject object = buffer(4);
  tarvosaGC_pushRoot(ct, object);
  install(buffer(200), 1u << TARVOSA_EVENT_MONITOR_CONTENDED | 1u << TARVOSA_EVENT_GC_START, true);
  TarvosaThreadContext owner = {};
  owner.threadIndex = 9;
  tarvosaScheduler_recordMonitorEvent(ct, TARVOSA_EVENT_MONITOR_CONTENDED, ct, &owner, object);
  tarvosaScheduler_recordMonitorEvent(ct, TARVOSA_EVENT_MONITOR_ACQUIRED, ct, NULL, object);
  tarvosaScheduler_recordMonitorEvent(ct, TARVOSA_EVENT_GC_START, ct, NULL, NULL);
  tarvosaScheduler_recordMonitorEvent(ct, TARVOSA_EVENT_GC_STOP, ct, NULL, NULL);
  std::vector<Record> r = written();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].kind, TARVOSA_EVENT_MONITOR_CONTENDED);
  EXPECT_EQ(r[0].a, 9);
  EXPECT_EQ(r[1].kind, 0);
  EXPECT_EQ(r[1].value, tarvosaGC_toWord(object));
  EXPECT_EQ(r[2].kind, TARVOSA_EVENT_GC_START);
  EXPECT_EQ(r[3].kind, TARVOSA_EVENT_GC_STOP);
  EXPECT_EQ(static_cast<intptr_t>(vm->lockOwner), 0);
  tarvosaGC_popRoot(ct);
}

// A fresh start describes every thread with a number and writes kind 12; stopping writes the
// microseconds since the start, moving back over the last records when the buffer is nearly full.
TEST_F(Recorder, StartDescribesThreadsAndStopFitsItsTime) {
  TarvosaThreadContext other = {};
  other.threadIndex = 5;
  other.state = TARVOSA_STATE_BLOCKED;
  other.blockingReasons = 1u << 4;
  other.lastProcessor = 3;
  TarvosaThreadContext unnumbered = {};
  vm->allThreads = &other;
  other.allThreadsNext = &unnumbered;
  TarvosaObject first = buffer(64);
  tarvosaGC_pushRoot(ct, first);
  EXPECT_EQ(
      tarvosaScheduler_startRecordingLocked(ct, first, 1u << TARVOSA_EVENT_YIELD, 5000, kStart), 0);
  std::vector<Record> r = written();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].kind, TARVOSA_EVENT_STATE);
  EXPECT_EQ(r[0].thread, 5);
  EXPECT_EQ(r[0].a, TARVOSA_STATE_BLOCKED);
  EXPECT_EQ(r[1].kind, 0);
  EXPECT_EQ(r[1].value, 1u << 4);
  EXPECT_EQ(r[2].kind, TARVOSA_EVENT_START);
  EXPECT_EQ(other.lastProcessor, -1);
  EXPECT_EQ(vm->recorderTimeBase, 5000);
  // Fill to the last record that fits (64 - 3 = 61: seven records), then stop 2.5 s later.
  while (tarvosaScheduler_recordEventAt(ct, vm, TARVOSA_EVENT_YIELD, 0, 0, kStart)) {}
  EXPECT_EQ(vm->recorderLength, 56);
  EXPECT_EQ(tarvosaScheduler_startRecordingLocked(ct, NULL, 0, 7500, kStart), 56);
  r = records(first, 56);
  EXPECT_EQ(r[5].kind, TARVOSA_EVENT_STOP);
  EXPECT_EQ(r[5].value, 2500000u);
  EXPECT_EQ(r[6].kind, 0);
  EXPECT_EQ(r[6].value, 0u);
  EXPECT_EQ(vm->recorderBuffer, nullptr);
  vm->allThreads = NULL;
  tarvosaGC_popRoot(ct);
}

// Switching from a buffer that overflowed starts the new one with kind 16 and the threads.
TEST_F(Recorder, SwitchAfterOverflowMarksTheLoss) {
  TarvosaThreadContext other = {};
  other.threadIndex = 5;
  other.state = TARVOSA_STATE_READY;
  TarvosaObject first = buffer(11);
  tarvosaGC_pushRoot(ct, first);
  tarvosaScheduler_startRecordingLocked(ct, first, 0, 0, kStart);
  vm->allThreads = &other;
  TarvosaObject second = buffer(100);
  tarvosaGC_pushRoot(ct, second);
  EXPECT_EQ(tarvosaScheduler_startRecordingLocked(ct, second, 0, 0, kStart + 1), 8);
  std::vector<Record> r = written();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].kind, TARVOSA_EVENT_LOST);
  EXPECT_EQ(r[1].kind, TARVOSA_EVENT_STATE);
  EXPECT_EQ(r[1].thread, 5);
  // A switch without overflow writes nothing unless bit 16 asks for kind 12.
  TarvosaObject third = buffer(100);
  tarvosaGC_pushRoot(ct, third);
  EXPECT_EQ(
      tarvosaScheduler_startRecordingLocked(ct, third, 1u << TARVOSA_EVENT_LOST, 0, kStart + 2),
      16);
  r = written();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].kind, TARVOSA_EVENT_START);
  vm->allThreads = NULL;
  tarvosaScheduler_startRecordingLocked(ct, NULL, 0, 0, kStart + 3);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
}

// Records land whole in both layouts of a byte array, across the leaves of a block tree too.
TEST_F(Recorder, RecordsCrossTheLeavesOfATreeBuffer) {
  constexpr int32_t kLength = 4096 + 3;
  tarvosaGC_start(ct, 0);  // trees are made only once the collector runs
  for (int32_t tree : {0, 1}) {
    heap.heap->forceTreeArrays = tree;
    TarvosaObject big = buffer(kLength);
    heap.heap->forceTreeArrays = 0;
    EXPECT_EQ(tarvosaArray_depth(big) > 0, tree == 1);
    tarvosaGC_pushRoot(ct, big);
    install(big, kMaskAll);
    int32_t n = 0;
    while (tarvosaScheduler_recordEventAt(ct, vm, n % 250, n % 7, n % 11, kStart + n)) n++;
    EXPECT_EQ(n, 512);
    std::vector<Record> r = written();
    for (int32_t i = 0; i < n; i++) {
      EXPECT_EQ(r[i].kind, i % 250);
      EXPECT_EQ(r[i].value, i == 0 ? 0u : 1u);
      EXPECT_EQ(r[i].a, i % 7);
      EXPECT_EQ(r[i].b, i % 11);
    }
    vm->recorderBuffer = NULL;
    tarvosaGC_popRoot(ct);
  }
}

}  // namespace

// Nested levels of a monitor pass unrecorded: the outermost enter and exit write one record each,
// followed by the object's address.
TEST_F(Recorder, MonitorsRecordOnlyTheOutermostLevel) {
  TarvosaObject object = buffer(4);
  tarvosaGC_pushRoot(ct, object);
  install(buffer(200), 1u << TARVOSA_EVENT_MONITOR_ACQUIRED | 1u << TARVOSA_EVENT_MONITOR_RELEASED,
          true);
  ct->threadIndex = 1;
  for (int i = 0; i < 3; i++) ASSERT_EQ(tarvosaMonitor_enter(ct, object), TARVOSA_MONITOR_ENTERED);
  for (int i = 0; i < 3; i++) ASSERT_EQ(tarvosaMonitor_exit(ct, object), 1);
  EXPECT_EQ(tarvosaMonitor_exit(ct, object), 0);
  std::vector<Record> r = written();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].kind, TARVOSA_EVENT_MONITOR_ACQUIRED);
  EXPECT_EQ(r[1].value, tarvosaGC_toWord(object));
  EXPECT_EQ(r[2].kind, TARVOSA_EVENT_MONITOR_RELEASED);
  EXPECT_EQ(r[3].value, tarvosaGC_toWord(object));
  tarvosaGC_popRoot(ct);
}
