// The layout constants that the builder writes into the configuration and the VM compares with
// its own at start-up, so that a builder and a VM library of different versions cannot meet.
#pragma once

#include <setjmp.h>

#include "tarvosa/config.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/os.h"
#include "tarvosa/os_thread.h"

// Word n of builderConstants is entry n - 1. Words 36 and 37 are not compared and stay 0.
constexpr int32_t TARVOSA_BUILDER_CONSTANTS[TARVOSA_BUILDER_CONSTANT_WORDS] = {
    static_cast<int32_t>(sizeof(jmp_buf)),                 // 1 long-jump buffer
    static_cast<int32_t>(sizeof(TarvosaOSThread)),         // 2 OS thread record
    static_cast<int32_t>(sizeof(TarvosaCriticalSection)),  // 3 semaphore (critical section)
    static_cast<int32_t>(sizeof(TarvosaNativeSignal)),     // 4 signal record
    0,
    1,
    2,
    3,  // 5-8 object header: colour, class and lock word indexes, header words
    3,
    4,
    4,  // 9-11 array header: length word, first element word, header words
    3,
    4,
    5,
    15,  // 12-15 class record: method table, ancestors, state and access, element
    1,
    2,  // 16-17 ancestors table: size index, first entry index
    4,
    4,
    5,  // 18-20 field record: offset word, static value words
    1,
    4,   // 21-22 method record: flags word, code entry word
    3,   // 23 java/lang/Thread: pending exception word
    20,  // 24 method flags: shift of the method-table index
    1,   // 25
    8,
    static_cast<int32_t>(0xFFFFFF00),
    0,
    9,
    17,
    8,  // 26-31 monitor word and parts
    TARVOSA_FRAME_LINK,
    TARVOSA_FRAME_SAVED_PC,
    TARVOSA_FRAME_METHOD,
    TARVOSA_FRAME_MONITOR,  // 32-35 Java frame: caller link, pc, method, synchronisation object
    0,
    0,  // 36-37 not compared
    TARVOSA_FRAME_DEFERRAL,
    TARVOSA_FRAME_HEADER_SLOTS,
    TARVOSA_FRAME_SYNC_HEADER_SLOTS,  // 38-40 Java frame: sync count slot, header sizes
};

// Words 1-4 are record sizes, each with its own message; 36 and 37 are never compared.
constexpr int TARVOSA_BUILDER_SIZE_WORDS = 4;
constexpr int TARVOSA_BUILDER_UNCOMPARED_FIRST = 36;
constexpr int TARVOSA_BUILDER_UNCOMPARED_LAST = 37;
