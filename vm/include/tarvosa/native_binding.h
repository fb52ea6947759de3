// Static binding of the image's natives from the builder's tables, and the start-up pass that
// loads the classes whose binding fills a variable and applies the builder's start-up tables.
#pragma once

#include "tarvosa/config.h"
#include "tarvosa/rom.h"
#include "tarvosa/utf8.h"

// Binds the entries of one class record to the members of cls; 0 or the first VM error (39 for
// a named method that is missing, 27 for an index-bound class that is not an image class).
int32_t tarvosaNative_bindClass(TarvosaThreadContext* ct, TarvosaObject cls,
                                const TarvosaNativeClassBinding* record);

// The record of the class of that name, or NULL: a binary search of the configuration's records.
// imageIndex is the class's index in the image, -1 for a class from elsewhere.
const TarvosaNativeClassBinding* tarvosaNative_findClassBinding(TarvosaThreadContext* ct,
                                                                TarvosaUTF8 name,
                                                                int32_t imageIndex);
// Binds a class of the boot loader as the class reader reads it, once the start-up pass has
// bound those loaded before (tarvosaNative_bindLoadedBootClasses): when a boot-loader record
// names the class. 0 for other classes, else as tarvosaNative_bindClass.
int32_t tarvosaNative_bindBootClass(TarvosaThreadContext* ct, TarvosaObject cls);
// Binds every boot class loaded so far that a boot-loader record names, then every boot class
// as it is read; 0 or the first VM error.
int32_t tarvosaNative_bindLoadedBootClasses(TarvosaThreadContext* ct);

// 0 for an image class, else VM error 27 with its message (also printed on stderr).
int32_t tarvosaNative_expectClassInROM(TarvosaThreadContext* ct, TarvosaObject cls);

// Loads, links and binds the records of loader (NULL: the boot loader; of its records only those
// that fill a variable or ask for the first pass, the others bind as their classes are read),
// then applies the start-up tables and calls tarvosa_initCode; 0 or the first VM error.
int32_t tarvosaVM_initBuiltInClasses(TarvosaThreadContext* ct, TarvosaObject loader);
// The same when the image has classes; 0 otherwise.
int32_t tarvosaVM_initLoaderBuiltInClasses(TarvosaThreadContext* ct, TarvosaObject loader);

// The builder's start-up hook, generated beside the binding tables; non-zero on success.
int32_t tarvosa_initCode(TarvosaThreadContext* ct, TarvosaObject loader);

// ---- Start-up tables (TarvosaBuilderConfig.startupTables, in this order) ---------------------
constexpr int TARVOSA_STARTUP_PRELOADED_CLASSES = 0;
constexpr int TARVOSA_STARTUP_LONG_PATCHES = 1;
constexpr int TARVOSA_STARTUP_FLOAT_PATCHES = 2;
constexpr int TARVOSA_STARTUP_STRING_PATCHES = 3;
constexpr int TARVOSA_STARTUP_CONSTANT_OBJECTS = 4;

// bootFlag 1 selects the boot loader's pass, 0 the pass of any other loader.
struct TarvosaPreloadedClass {
  TarvosaObject* classSlot;
  const char* className;
  int32_t bootFlag;
};
struct TarvosaLongPatch {
  uint32_t* target;  // two words, low word first
  uint32_t high;
  uint32_t low;
};
struct TarvosaFloatPatch {
  uint32_t* target;
  uint32_t bits;
};
struct TarvosaStringPatch {
  TarvosaObject* resultSlot;
  TarvosaObject* classSlot;  // an image class whose pool holds the String constant
  int32_t cpIndex;
  int32_t bootFlag;
};
struct TarvosaConstantObject {
  TarvosaObject* slot;
  TarvosaWord classWord;  // stored as word 1 of a new permanent 4-word object
};

// ---- VM natives the builder binds every registerNatives to ---------------------------------
// The class library's registerNatives would register JNI functions on image classes, whose
// natives are bound already: these do nothing, for static and instance methods.
extern "C" void tarvosaNative_ignoreRegisterNatives(TarvosaThreadContext* ct);
extern "C" void tarvosaNative_ignoreRegisterNativesOf(TarvosaThreadContext* ct,
                                                      TarvosaObject receiver);
