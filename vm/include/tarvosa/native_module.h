/* Tables of natives that a loadable module brings for classes of the boot loader. A module
 * exports one table under TARVOSA_MODULE_TABLE_SYMBOL; ModuleLoader.registerClass binds the
 * natives of a class from it. A module's functions lie above what a method word can hold, so
 * they are called through a generic call with the JNI convention (JNIEnv, class or receiver,
 * arguments). Plain C, for modules written in C. */
#ifndef TARVOSA_NATIVE_MODULE_H
#define TARVOSA_NATIVE_MODULE_H

#include <stdint.h>

#define TARVOSA_MODULE_TABLE_SYMBOL "tarvosaModuleTable"

/* A native of a class: its position in the class's method list (declaration order). */
typedef struct TarvosaModuleBinding {
  int32_t memberIndex;
  void* implementation;
} TarvosaModuleBinding;

/* The bindings of one class, in increasing member index. */
typedef struct TarvosaModuleClass {
  const char* className; /* internal form, "java/lang/Object" */
  const TarvosaModuleBinding* bindings;
  int32_t bindingCount;
} TarvosaModuleClass;

/* Classes sorted by name, bytewise. */
typedef struct TarvosaModuleTable {
  const TarvosaModuleClass* classes;
  int32_t classCount;
} TarvosaModuleTable;

#endif
