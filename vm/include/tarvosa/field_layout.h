// Fixed layouts: the words of class-library objects that the VM reads and writes by number, the
// instance sizes and reference maps it relies on, and the layout word of a class. Start-up, the
// builder's layout check and the tests read the two tables at the end; nothing else states them.
#pragma once

#include "tarvosa/types.h"

// An instance without fields: the object header's words.
constexpr int32_t TARVOSA_OBJECT_HEADER_WORDS = 3;
// Its reference map: word 1, the class.
constexpr uint32_t TARVOSA_OBJECT_HEADER_REFS = 0x2;
// Layout word of a class: size in bits 0-15 (header included), the free half-word slot / 2 in
// bits 16-18 and the free byte slot in bits 19-22 (subclasses inherit them), bits 23-31 kept for
// the reader.
constexpr uint32_t TARVOSA_LAYOUT_SIZE_MASK = 0xFFFF;
constexpr int TARVOSA_LAYOUT_HALF_SHIFT = 16;
constexpr uint32_t TARVOSA_LAYOUT_HALF_MASK = 7;
constexpr int TARVOSA_LAYOUT_BYTE_SHIFT = 19;
constexpr uint32_t TARVOSA_LAYOUT_BYTE_MASK = 15;
constexpr uint32_t TARVOSA_LAYOUT_KEPT_BITS = 0xFF800000u;
// Free slots are handed to subclasses only within the first 16 bytes, which the bits can hold.
constexpr int32_t TARVOSA_LAYOUT_INHERITED_BYTES = 16;
// Instances of up to 32 words keep their reference map as a mask in the class's refs word.
constexpr int32_t TARVOSA_CLASS_REFS_MASK_WORDS = 32;

// ---- java.lang.Class: the class record ----------------------------------------------------

// TarvosaClass: words 0-2 are the object header, 3-27 the fields of the image's java/lang/Class.
constexpr int TARVOSA_CLASS_MT = 3;                  // virtual method table
constexpr int TARVOSA_CLASS_ANCESTORS = 4;           // superclass display, NULL below Object
constexpr int TARVOSA_CLASS_STATE_AND_ACCESS = 5;    // flags 0-19, state 20-23, error code 24-31
constexpr int TARVOSA_CLASS_IMPLS_OR_LINK_NEXT = 6;  // link of a queued class, then implements
constexpr int TARVOSA_CLASS_CPOOL_DATA = 7;          // the class's constant pool
constexpr int TARVOSA_CLASS_THIS_CLASS = 8;          // Utf8 index of the class name
constexpr int TARVOSA_CLASS_SUPER = 9;               // Class entry of the super class, 0 = none
constexpr int TARVOSA_CLASS_LOADER = 10;             // defining loader, NULL = boot loader
constexpr int TARVOSA_CLASS_INTERFACES = 11;         // two inline indexes or a short[]
constexpr int TARVOSA_CLASS_FIELDS = 12;             // first TarvosaField
constexpr int TARVOSA_CLASS_METHODS = 13;            // wrapper of the first TarvosaMethod
constexpr int TARVOSA_CLASS_REFS = 14;               // instance reference mask or bit set
constexpr int TARVOSA_CLASS_ELEMENT_OR_HOST = 15;    // element class, or host of an anonymous class
constexpr int TARVOSA_CLASS_LAYOUT = 16;             // the layout word (above)
constexpr int TARVOSA_CLASS_BOOTSTRAP_METHODS = 17;  // one short[] per bootstrap method
constexpr int TARVOSA_CLASS_TYPE_AND_INIT_THREAD = 18;  // type id 0-3, initialising thread 4-12
constexpr int TARVOSA_CLASS_ARRAY_OF = 19;
constexpr int TARVOSA_CLASS_SOURCE_FILE = 20;         // Utf8 index, -1 = none
constexpr int TARVOSA_CLASS_INNER_CLASSES = 21;       // int[] of 3 + 4 per inner class
constexpr int TARVOSA_CLASS_ERROR_OR_EXCEPTION = 22;  // ERROR state's message, or its exception
constexpr int TARVOSA_CLASS_CACHE = 23;
constexpr int TARVOSA_CLASS_EXTRA = 24;  // annotations (class-extra record)
constexpr int TARVOSA_CLASS_PROTECTION_DOMAIN = 25;
constexpr int TARVOSA_CLASS_REDEFINED_COUNT = 26;    // redefinitions, which reflection watches
constexpr int TARVOSA_CLASS_GENERIC_SIGNATURE = 27;  // Utf8 index, 0 = none
constexpr int TARVOSA_CLASS_WORDS = 28;
// Reference words of a class record: 1, 3, 4, 6, 7, 10, 12, 13, 15, 17, 19, 21-25.
constexpr uint32_t TARVOSA_CLASS_REF_MASK = 0x03EAB4DAu;

// ---- java.lang.Thread and java.lang.Throwable ---------------------------------------------

constexpr int TARVOSA_THREAD_PENDING_EXCEPTION = 3;
constexpr int TARVOSA_THREAD_INTERNAL_THREAD = 4;   // long: the context's full address
constexpr int TARVOSA_THREAD_DETAIL_ERROR_MSG = 6;  // Java string of the pending VM error
constexpr int TARVOSA_THREAD_NAME = 7;
constexpr int TARVOSA_THREAD_PRIORITY = 10;
constexpr int TARVOSA_THREAD_FLAGS = 11;
constexpr int TARVOSA_THREAD_JOINED = 12;  // the object joiners wait on
// The thread's stack of memory areas: an Object[] and its depth (alloc.h).
constexpr int TARVOSA_THREAD_SCOPE_STACK = 14;
constexpr int TARVOSA_THREAD_SCOPE_STACK_TOP = 15;
// The method that each object the interpreter makes is passed to.
constexpr int TARVOSA_THREAD_ALLOC_HANDLER = 16;
constexpr int TARVOSA_THREAD_THROW_ON_STOP = 17;  // a stop request's throwable
constexpr int TARVOSA_THREAD_STACK_SIZE = 21;     // long: the stack size asked for, 0 = default

constexpr int TARVOSA_THROWABLE_BACKTRACE = 3;  // Object[] of the recorded frames' methods
constexpr int TARVOSA_THROWABLE_DETAIL_MESSAGE = 4;
constexpr int TARVOSA_THROWABLE_PC_TRACE = 5;  // int[]: a pc inside each frame's instruction, or -1
constexpr int TARVOSA_THROWABLE_CAUSE = 6;

// ---- java.lang.ref.Reference and ReferenceQueue -------------------------------------------

constexpr int TARVOSA_REFERENCE_REFERENT = 3;
constexpr int TARVOSA_REFERENCE_QUEUE = 4;
constexpr int TARVOSA_REFERENCE_NEXT = 5;
constexpr int TARVOSA_REFERENCE_DISCOVERED = 6;
constexpr int TARVOSA_REFERENCE_QUEUE_HEAD = 3;  // java.lang.ref.ReferenceQueue.head

// ---- javax.realtime.MemoryArea and StackedMemory ------------------------------------------

constexpr int TARVOSA_AREA_SCOPE_STACK_INDEX = 3;  // 0 heap, 1 immortal
constexpr int TARVOSA_AREA_MAX_ASSIGNABLE_INDEX = 4;
constexpr int TARVOSA_AREA_FIRST_BLOCK = 5;  // backing memory, NULL when none
constexpr int TARVOSA_AREA_NUM_BLOCKS = 6;   // -1 once freed
constexpr int TARVOSA_AREA_ALLOCATED_BLOCKS = 7;
constexpr int TARVOSA_AREA_NEXT = 8;  // links of heap.areaList, not traced
constexpr int TARVOSA_AREA_PREV = 9;
constexpr int TARVOSA_AREA_INDEX = 10;  // slot in heap.areas, -1 when none
constexpr int TARVOSA_AREA_LOGIC = 11;
constexpr int TARVOSA_AREA_EVENT_THREAD = 12;
constexpr int TARVOSA_AREA_SIZE_IN_BYTES = 13;  // words 13-14
constexpr int TARVOSA_AREA_PARENT = 15;         // a scope's single parent area, NULL when none
constexpr int TARVOSA_AREA_FINALIZABLES = 19;   // head node of a scope's finalizable objects
constexpr int TARVOSA_AREA_IS_STACKED = 24;
// javax.realtime.ScopedMemory, a MemoryArea subclass.
constexpr int TARVOSA_AREA_SCOPED_PORTAL = 25;
// javax.realtime.StackedMemory, a MemoryArea subclass.
constexpr int TARVOSA_AREA_STACKED_ALLOCATED = 32;  // allocatedBlocksInBackingMemory
constexpr int TARVOSA_AREA_STACKED_GUEST_OFFSET = 33;
constexpr int TARVOSA_AREA_STACKED_CONTAINER_OFFSET = 34;
constexpr int TARVOSA_AREA_STACKED_SIZE = 35;  // backingMemorySize
// Scoped memory writes a MemoryArea directly: its size in words and the map of its references.
constexpr int32_t TARVOSA_MEMORY_AREA_WORDS = 25;
constexpr uint32_t TARVOSA_MEMORY_AREA_REFS = 0xEE9822u;

// ---- The tables ---------------------------------------------------------------------------

// A field the VM reads at a fixed word index. The builder checks every row when it writes an
// image; start-up checks the rows of the well-known classes again when it loads them.
struct TarvosaFieldIndex {
  const char* className;
  const char* name;
  const char* signature;
  int32_t word;
};
inline constexpr TarvosaFieldIndex TARVOSA_FIXED_FIELD_INDEXES[] = {
    {"java/lang/Class", "detailErrorMsgOrPendingException", "Ljava/lang/Object;",
     TARVOSA_CLASS_ERROR_OR_EXCEPTION},
    {"java/lang/Class", "cache", "Ljava/lang/Object;", TARVOSA_CLASS_CACHE},
    {"java/lang/Class", "protectionDomain", "Ljava/security/ProtectionDomain;",
     TARVOSA_CLASS_PROTECTION_DOMAIN},
    {"java/lang/Class", "classRedefinedCount", "I", TARVOSA_CLASS_REDEFINED_COUNT},
    {"java/lang/Class", "genericTypeSignatureIndex", "I", TARVOSA_CLASS_GENERIC_SIGNATURE},
    {"java/lang/Throwable", "backtrace", "Ljava/lang/Object;", TARVOSA_THROWABLE_BACKTRACE},
    {"java/lang/Throwable", "detailMessage", "Ljava/lang/String;",
     TARVOSA_THROWABLE_DETAIL_MESSAGE},
    {"java/lang/Throwable", "pcTrace", "[I", TARVOSA_THROWABLE_PC_TRACE},
    {"java/lang/Throwable", "cause", "Ljava/lang/Throwable;", TARVOSA_THROWABLE_CAUSE},
    {"java/lang/Thread", "pendingException", "Ljava/lang/Object;",
     TARVOSA_THREAD_PENDING_EXCEPTION},
    {"java/lang/Thread", "internalThread", "J", TARVOSA_THREAD_INTERNAL_THREAD},
    {"java/lang/Thread", "detailErrorMsg", "Ljava/lang/Object;", TARVOSA_THREAD_DETAIL_ERROR_MSG},
    {"java/lang/Thread", "name", "Ljava/lang/String;", TARVOSA_THREAD_NAME},
    {"java/lang/Thread", "priority", "I", TARVOSA_THREAD_PRIORITY},
    {"java/lang/Thread", "flags", "I", TARVOSA_THREAD_FLAGS},
    {"java/lang/Thread", "joined_threads", "Ljava/lang/Object;", TARVOSA_THREAD_JOINED},
    {"java/lang/Thread", "scopeStack", "[Ljava/lang/Object;", TARVOSA_THREAD_SCOPE_STACK},
    {"java/lang/Thread", "scopeStackTop", "I", TARVOSA_THREAD_SCOPE_STACK_TOP},
    {"java/lang/Thread", "allocHandler", "Ljava/lang/Object;", TARVOSA_THREAD_ALLOC_HANDLER},
    {"java/lang/Thread", "throwOnStop", "Ljava/lang/Throwable;", TARVOSA_THREAD_THROW_ON_STOP},
    {"java/lang/Thread", "stackSize", "J", TARVOSA_THREAD_STACK_SIZE},
    {"java/util/concurrent/atomic/AtomicLong", "value", "J", 4},
    {"java/util/concurrent/atomic/AtomicInteger", "value", "I", 3},
    {"java/util/concurrent/atomic/AtomicBoolean", "value", "I", 3},
    {"java/lang/ref/Reference", "referent", "Ljava/lang/Object;", TARVOSA_REFERENCE_REFERENT},
    {"java/lang/ref/Reference", "queue", "Ljava/lang/ref/ReferenceQueue;", TARVOSA_REFERENCE_QUEUE},
    {"java/lang/ref/Reference", "next", "Ljava/lang/ref/Reference;", TARVOSA_REFERENCE_NEXT},
    {"java/lang/ref/Reference", "discovered", "Ljava/lang/ref/Reference;",
     TARVOSA_REFERENCE_DISCOVERED},
    {"java/lang/ref/ReferenceQueue", "head", "Ljava/lang/ref/Reference;",
     TARVOSA_REFERENCE_QUEUE_HEAD},
    {"javax/realtime/MemoryArea", "scopeStackIndex", "I", TARVOSA_AREA_SCOPE_STACK_INDEX},
    {"javax/realtime/MemoryArea", "maxAssignableScopeStackIndex", "I",
     TARVOSA_AREA_MAX_ASSIGNABLE_INDEX},
    {"javax/realtime/MemoryArea", "firstBlock", "Ljava/lang/Object;", TARVOSA_AREA_FIRST_BLOCK},
    {"javax/realtime/MemoryArea", "numBlocks", "I", TARVOSA_AREA_NUM_BLOCKS},
    {"javax/realtime/MemoryArea", "allocatedBlocks", "I", TARVOSA_AREA_ALLOCATED_BLOCKS},
    {"javax/realtime/MemoryArea", "nextMemoryArea", "I", TARVOSA_AREA_NEXT},
    {"javax/realtime/MemoryArea", "prevMemoryArea", "I", TARVOSA_AREA_PREV},
    {"javax/realtime/MemoryArea", "index", "I", TARVOSA_AREA_INDEX},
    {"javax/realtime/MemoryArea", "sizeInBytes", "J", TARVOSA_AREA_SIZE_IN_BYTES},
    {"javax/realtime/MemoryArea", "parent", "Ljavax/realtime/MemoryArea;", TARVOSA_AREA_PARENT},
    {"javax/realtime/MemoryArea", "finalizables", "Ljava/lang/Object;", TARVOSA_AREA_FINALIZABLES},
    {"javax/realtime/MemoryArea", "isStacked", "I", TARVOSA_AREA_IS_STACKED},
    {"javax/realtime/ScopedMemory", "portal", "Ljava/lang/Object;", TARVOSA_AREA_SCOPED_PORTAL},
    {"javax/realtime/StackedMemory", "allocatedBlocksInBackingMemory", "I",
     TARVOSA_AREA_STACKED_ALLOCATED},
    {"javax/realtime/StackedMemory", "guestOffset", "I", TARVOSA_AREA_STACKED_GUEST_OFFSET},
    {"javax/realtime/StackedMemory", "containerOffset", "I", TARVOSA_AREA_STACKED_CONTAINER_OFFSET},
    {"javax/realtime/StackedMemory", "backingMemorySize", "I", TARVOSA_AREA_STACKED_SIZE},
};

// The instance size in words and the reference map (bit n = word n) of a class whose whole layout
// the VM knows.
struct TarvosaFixedSize {
  const char* className;
  int32_t words;
  uint32_t refs;
};
inline constexpr TarvosaFixedSize TARVOSA_FIXED_SIZES[] = {
    {"java/lang/Class", TARVOSA_CLASS_WORDS, TARVOSA_CLASS_REF_MASK},
    {"javax/realtime/MemoryArea", TARVOSA_MEMORY_AREA_WORDS, TARVOSA_MEMORY_AREA_REFS},
    // A string is a char[] with String's class word: the class may declare no instance field.
    {"java/lang/String", TARVOSA_OBJECT_HEADER_WORDS, TARVOSA_OBJECT_HEADER_REFS},
};
