// A heap of its own as start-up makes one: the hook records filled, a VM record and a main
// thread context in the low region, and the collector's set-up over memory the caller gives.
// The heap tests' fixture and the heap benchmark both build on it; it needs no test framework.
#pragma once

#include <stdint.h>

#include "tarvosa/hooks.h"
#include "tarvosa/low_region.h"
#include "tarvosa/object.h"
#include "tarvosa/vm.h"

struct TestHeapOptions {
  uint32_t capacityBytes = 1u << 20;  // reserved heap memory
  uint32_t initialBytes = 1u << 20;   // part made usable at once
  int32_t mapSlots = 64;              // the main thread's reference map
  int64_t immortalBytes = 0;
  int64_t scopedBytes = 0;
  int32_t fixedRate = 0;
  int32_t incrementMode = 0;
  int32_t constantWork = 0;
  int32_t reservePercent = 10;
  uint32_t startOffset = 0;  // the heap starts this far past a page (TestHeap only)
};

// The hook records, filled once per program as start-up fills them before the VM record.
inline void ensureHooks() {
  static bool filled = (tarvosaVM_fillHooks(), true);
  TARVOSA_UNUSED(filled);
}

// The records of a heap set up by setUpHeap; the caller frees ct and vm with tarvosaLow_free.
struct HeapRecords {
  TarvosaVMData* vm = NULL;
  TarvosaThreadContext* ct = NULL;
  TarvosaHeap* heap = NULL;
  int initResult = 0;  // tarvosaGC_init's answer: 1 when the heap is usable
};

// Sets up a heap over memory (4 KB-aligned, options.capacityBytes, from the low region) and
// pageTable (zeroed, one byte per page of memory).
inline HeapRecords setUpHeap(const TestHeapOptions& options, uint8_t* memory, uint8_t* pageTable) {
  ensureHooks();
  HeapRecords r;
  r.vm = static_cast<TarvosaVMData*>(tarvosaLow_allocZeroed(sizeof(TarvosaVMData), 0));
  r.ct =
      static_cast<TarvosaThreadContext*>(tarvosaLow_allocZeroed(sizeof(TarvosaThreadContext), 0));
  r.ct->vm = r.vm;
  r.ct->threadIndex = 1;
  r.heap = &r.vm->heap;
  uint32_t low = tarvosaGC_toWord(memory);
  TarvosaHeapSetup setup = {};
  setup.start = memory;
  setup.capacityEnd = memory + options.capacityBytes;
  setup.initialEnd = memory + options.initialBytes;
  setup.pageTableBuffer = pageTable;
  setup.pageLow = low;
  setup.pageHigh = low + tarvosaGC_bytesToPages(options.capacityBytes) * 4096;
  setup.fixedRate = options.fixedRate;
  setup.incrementMode = options.incrementMode;
  setup.constantWork = options.constantWork;
  setup.reservePercent = options.reservePercent;
  setup.refMapSlots = options.mapSlots;
  setup.immortalBytes = options.immortalBytes;
  setup.scopedBytes = options.scopedBytes;
  r.initResult = tarvosaGC_init(r.ct, r.heap, &setup);
  return r;
}
