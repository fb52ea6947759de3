// Array and primitive classes: made by reading a built-in class file (a template) and renaming
// it; array classes by name for any loader and by element class, once per element.
#include <string.h>

#include "classes_internal.h"
#include "tarvosa/class_reader.h"
#include "tarvosa/cpool.h"
#include "tarvosa/loader.h"
#include "tarvosa/rider.h"

// "$template$" extends java/lang/Object and implements Cloneable and Serializable (version 45).
static const uint8_t arrayTemplate[] = {
    0xCA, 0xFE, 0xBA, 0xBE, 0x00, 0x00, 0x00, 0x2D, 0x00, 0x09, 0x01, 0x00, 0x0A, '$',  't',
    'e',  'm',  'p',  'l',  'a',  't',  'e',  '$',  0x07, 0x00, 0x01, 0x01, 0x00, 0x10, 'j',
    'a',  'v',  'a',  '/',  'l',  'a',  'n',  'g',  '/',  'O',  'b',  'j',  'e',  'c',  't',
    0x07, 0x00, 0x03, 0x01, 0x00, 0x13, 'j',  'a',  'v',  'a',  '/',  'l',  'a',  'n',  'g',
    '/',  'C',  'l',  'o',  'n',  'e',  'a',  'b',  'l',  'e',  0x07, 0x00, 0x05, 0x01, 0x00,
    0x14, 'j',  'a',  'v',  'a',  '/',  'i',  'o',  '/',  'S',  'e',  'r',  'i',  'a',  'l',
    'i',  'z',  'a',  'b',  'l',  'e',  0x07, 0x00, 0x07, 0x00, 0x01, 0x00, 0x02, 0x00, 0x04,
    0x00, 0x02, 0x00, 0x06, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};
// A byte lost or added while editing the table stops the build here.
static_assert(sizeof(arrayTemplate) == 117);
// "$template$" without a super class, interfaces or members.
static const uint8_t primitiveTemplate[] = {
    0xCA, 0xFE, 0xBA, 0xBE, 0x00, 0x00, 0x00, 0x2D, 0x00, 0x03, 0x01, 0x00, 0x0A, '$',
    't',  'e',  'm',  'p',  'l',  'a',  't',  'e',  '$',  0x07, 0x00, 0x01, 0x00, 0x01,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};
static_assert(sizeof(primitiveTemplate) == 40);

// Array dimensions a class name may have.
static constexpr int32_t MAX_ARRAY_DIMENSIONS = 255;
// Flags of array classes besides the element's accessibility (the JVM specification's rule).
static constexpr uint32_t REF_ARRAY_FLAGS =
    ACC_TARVOSA_ARRAY | ACC_TARVOSA_REF_ARRAY | ACC_CLASS_NO_NEED_TO_INIT;
static constexpr uint32_t PRIMITIVE_ARRAY_FLAGS = ACC_TARVOSA_ARRAY | ACC_CLASS_NO_NEED_TO_INIT;
static constexpr uint32_t ACCESSIBILITY = ACC_PUBLIC | ACC_PRIVATE | ACC_PROTECTED;
// Primitive classes: slot order of primitiveClasses (the letters) and the order they are made in.
static const char primitiveLetters[] = "ZCFDBSIJV";
// Must hold the same letters as primitiveLetters. Only the order of creation comes from this
// string: 'B' is made second, yet its class goes to slot offset 4, its place in primitiveLetters.
static const char primitiveCreationOrder[] = "ZBCSIJFDV";
// Covers the first eight entries of primitiveLetters. 'V' stands last there so that loops up to
// this count leave it out, as void has no array class.
static constexpr int32_t PRIMITIVE_ARRAY_CLASSES = 8;

static TarvosaObject primitiveClass(TarvosaThreadContext* ct, char letter) {
  for (int32_t i = 0; primitiveLetters[i] != '\0'; i++) {
    if (primitiveLetters[i] == letter)
      return tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PRIMITIVE_CLASSES + i);
  }
  // A letter outside the table gives NULL, which elementOfName turns into a class-not-found error.
  return NULL;
}

// A class from template bytes for the loader, still named "$template$".
static int32_t defineFromBytes(TarvosaThreadContext* ct, const uint8_t* bytes, int32_t length,
                               TarvosaObject loader, TarvosaObject* cls) {
  *cls = NULL;
  TarvosaObject data = tarvosaClasses_newByteArray(ct, bytes, length);
  if (data == NULL)
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "allocate class file data array");
  TarvosaObject rider = tarvosaClassReader_createRider(ct, data, 0, length);
  if (rider == NULL)
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "create class file rider");
  return tarvosaClassReader_newClass(ct, rider, loader, cls);
}

// The class's name entry now holds name.
static void rename(TarvosaThreadContext* ct, TarvosaObject cls, TarvosaObject name) {
  // The this-class word is an index into the class's own constant pool. Setting the resolved value
  // of that entry renames one class and leaves the shared template bytes as they are.
  int32_t index = static_cast<int32_t>(tarvosaClass_wordAt(cls, TARVOSA_CLASS_THIS_CLASS));
  tarvosaCPool_setResolved(ct, tarvosaClass_cpool(cls), index, name);
}

// Joins the three parts into a new byte array, or returns NULL without setting an error when the
// allocation fails. With "[L", "java/lang/String" and ";" the lengths are 2, 16 and 1: the array
// has 19 bytes, the middle starts at 2 and the suffix sits at 18.
static TarvosaObject newName(TarvosaThreadContext* ct, const char* prefix, TarvosaUTF8 middle,
                             const char* suffix) {
  int32_t lp = static_cast<int32_t>(strlen(prefix)), lm = tarvosaUTF8_length(ct, middle),
          ls = static_cast<int32_t>(strlen(suffix));
  // The middle part is read again after the allocation below, so its array has to stay reachable
  // across it.
  tarvosaGC_pushRoot(ct, middle.array);
  TarvosaObject bytes = tarvosaClasses_newByteArray(ct, NULL, lp + lm + ls);
  // The NULL test in each loop condition lets a failed allocation fall through to the pop, which
  // keeps the root stack balanced.
  for (int32_t i = 0; bytes != NULL && i < lp; i++)
    tarvosaArray_setByte(bytes, i, static_cast<uint8_t>(prefix[i]));
  for (int32_t i = 0; bytes != NULL && i < lm; i++)
    tarvosaArray_setByte(bytes, lp + i, static_cast<uint32_t>(tarvosaUTF8_byteAt(ct, middle, i)));
  for (int32_t i = 0; bytes != NULL && i < ls; i++)
    tarvosaArray_setByte(bytes, lp + lm + i, static_cast<uint8_t>(suffix[i]));
  tarvosaGC_popRoot(ct);
  return bytes;
}

// "[" + name for an array element, "[" + letter for a primitive one, else "[L" + name + ";".
static TarvosaObject arrayClassName(TarvosaThreadContext* ct, TarvosaObject element) {
  TarvosaUTF8 name = tarvosaClass_name(element);
  int32_t typeId = tarvosaClass_typeId(element);
  if (typeId != TYPE_ID_REFERENCE) {
    // A primitive class is recognised by identity with its slot, not by its name, so the primitive
    // slots must be filled before an array class of one is made.
    for (int32_t i = 0; primitiveLetters[i] != '\0'; i++) {
      if (primitiveClass(ct, primitiveLetters[i]) == element) {
        char letter[3] = {'[', primitiveLetters[i], '\0'};
        return newName(ct, letter, TarvosaUTF8{NULL, -1}, "");
      }
    }
  }
  // An array's name is already in descriptor form and takes just one more bracket: "[I" becomes
  // "[[I", while "java/lang/String" becomes "[Ljava/lang/String;".
  return tarvosaClass_isArray(element) ? newName(ct, "[", name, "") : newName(ct, "[L", name, ";");
}

// The element's array class, entered into the element loader's set before the element links to
// it: a creation that fails leaves no array class behind.
static int32_t createArrayClass(TarvosaThreadContext* ct, TarvosaObject element, TarvosaObject name,
                                TarvosaObject* cls) {
  *cls = tarvosaClass_objectAt(element, TARVOSA_CLASS_ARRAY_OF);
  // Looked up again because makeArrayClass holds the lock by now: another thread may have made the
  // class after the unlocked check in tarvosaLoader_getArrayClassEx.
  if (*cls != NULL) return 0;
  TarvosaObject loader = tarvosaClass_loader(element);
  int32_t code = defineFromBytes(ct, arrayTemplate, sizeof arrayTemplate, loader, cls);
  if (code != 0) return code;
  tarvosaGC_pushRoot(ct, *cls);
  rename(ct, *cls, name);
  uint32_t elementFlags = tarvosaClass_flags(element);
  uint32_t flags =
      tarvosaClass_typeId(element) == TYPE_ID_REFERENCE ? REF_ARRAY_FLAGS : PRIMITIVE_ARRAY_FLAGS;
  // Accessibility and the bootloader mark follow the element, so a public element gives a public
  // array class. Final and abstract are set whatever the element is.
  flags |= (elementFlags & (ACCESSIBILITY | ACC_CLASS_OF_BOOTLOADER)) | ACC_FINAL | ACC_ABSTRACT;
  tarvosaClass_setAccessFlags(*cls, flags);
  tarvosaGC_setRefField(ct, *cls, TARVOSA_CLASS_ELEMENT_OR_HOST, element);
  tarvosaGC_setObjectClassAndArea(ct, *cls, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_CLASS),
                                  tarvosaAlloc_permanentArea(ct));
  code = tarvosaLoader_addLoadedClass(ct, *cls, loader);
  tarvosaGC_popRoot(ct);
  if (code != 0) {
    // The load state is closed with the error code, and the output is reset so that the caller
    // does not get a class that was never entered.
    tarvosaClass_finishLoadState(ct, *cls, code, 0);
    *cls = NULL;
    return code;
  }
  // This has to stay the last step. tarvosaLoader_getArrayClassEx reads the field without the lock
  // and takes a non-NULL value as a finished class, so name, flags and element must be set before.
  tarvosaGC_setRefField(ct, element, TARVOSA_CLASS_ARRAY_OF, *cls);
  return 0;
}

static int32_t makeArrayClass(TarvosaThreadContext* ct, TarvosaObject element, TarvosaObject* cls) {
  TarvosaObject lock = NULL;
  // The lock goes by the element's loader and name, not by the array's name, so threads that want
  // the array class of the same element wait for each other here.
  int32_t code =
      tarvosaLoader_lockForLoading(ct, tarvosaClass_loader(element), tarvosaClass_name(element),
                                   TARVOSA_LOCK_RULE_LINKING, &lock);
  if (code != 0) return code;
  tarvosaGC_pushRoot(ct, lock);
  TarvosaObject name = arrayClassName(ct, element);
  code =
      name == NULL ? tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "allocate class name") : 0;
  // Pushed even when name is NULL, so that the two pops below match on both paths.
  tarvosaGC_pushRoot(ct, name);
  if (code == 0) code = createArrayClass(ct, element, name, cls);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  int32_t released = tarvosaLoader_unlock(ct, lock);
  // An error from the creation takes precedence. A failed unlock is reported only when the
  // creation itself went well.
  return code != 0 ? code : released;
}

// Returns the element's array class, making it on first use. On failure the pending error is
// cleared and NULL is returned, so a caller that needs an error must set its own, as
// tarvosaLoader_loadArrayClass does.
TarvosaObject tarvosaLoader_getArrayClassEx(TarvosaThreadContext* ct, TarvosaObject element,
                                            int32_t link) {
  if (element == NULL) return NULL;
  TarvosaObject cls = tarvosaClass_objectAt(element, TARVOSA_CLASS_ARRAY_OF);
  int32_t code = 0;
  if (cls == NULL) {
    tarvosaGC_pushRoot(ct, element);
    // The thread's allocation area is set aside during the creation. The result code is examined
    // only after the restore, so a failure puts the area back too.
    TarvosaObject area = tarvosaAlloc_saveAndClearArea(ct);
    code = makeArrayClass(ct, element, &cls);
    tarvosaAlloc_restoreArea(ct, area);
    tarvosaGC_popRoot(ct);
  }
  // A class already past the loaded state is not linked again. With link 0 the returned class may
  // still be unlinked.
  if (code == 0 && link && tarvosaClass_state(cls) <= TARVOSA_CLASS_STATE_LOADED)
    code = tarvosaLoader_linkClass(ct, cls);
  if (code == 0) return cls;
  tarvosaError_clear(ct);
  return NULL;
}

TarvosaObject tarvosaLoader_getArrayClass(TarvosaThreadContext* ct, TarvosaObject element) {
  return tarvosaLoader_getArrayClassEx(ct, element, 1);
}

// ---- Array classes by name ---------------------------------------------------------------------

static int32_t notFound(TarvosaThreadContext* ct, TarvosaUTF8 name) {
  // The single %U takes two arguments, the name's array and its index.
  return tarvosaClass_setError(ct, TARVOSA_ERROR_CLASS_NOT_FOUND, "%U", name.array, name.index);
}

// The element class a name's innermost type names; "[V" and other letters name none.
static int32_t elementOfName(TarvosaThreadContext* ct, TarvosaObject loader, TarvosaUTF8 name,
                             int32_t d, TarvosaObject* element) {
  // Here d is the number of leading brackets, and the caller guarantees at least one byte after
  // them. In "[[I" d is 2 and the length 3, so exactly one letter is left. "[[IJ" has length 4 and
  // is refused.
  int32_t length = tarvosaUTF8_length(ct, name);
  int32_t last = tarvosaUTF8_byteAt(ct, name, length - 1);
  if (last != ';') {
    *element = length == d + 1 && last != 'V' ? primitiveClass(ct, static_cast<char>(last)) : NULL;
    return *element != NULL ? 0 : notFound(ct, name);
  }
  // The shortest valid form is the brackets, 'L', one character and ';', hence d + 3: "[L;" has
  // length 3 where 4 is needed. A bracket after the 'L', as in "[L[I;", is refused as well.
  if (length < d + 3 || tarvosaUTF8_byteAt(ct, name, d) != 'L' ||
      tarvosaUTF8_byteAt(ct, name, d + 1) == '[')
    return notFound(ct, name);
  // Cuts off the brackets, the 'L' and the ';'. For "[Ljava/lang/String;" d is 1 and the length
  // 19, so the range from 2 to 18 is "java/lang/String".
  TarvosaObject elementName = tarvosaUTF8_rangeToByteArray(ct, name, d + 1, length - 1);
  if (elementName == NULL)
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc element class name");
  return tarvosaLoader_loadClass(ct, loader, TarvosaUTF8{elementName, -1}, -1, element);
}

int32_t tarvosaLoader_loadArrayClass(TarvosaThreadContext* ct, TarvosaObject loader,
                                     TarvosaUTF8 name, TarvosaObject* cls) {
  *cls = NULL;
  int32_t length = tarvosaUTF8_length(ct, name), d = 0;
  while (d < length && tarvosaUTF8_byteAt(ct, name, d) == '[') d++;
  if (length == 0 || d == 0) return notFound(ct, name);
  if (d > MAX_ARRAY_DIMENSIONS)
    return tarvosaError_set(ct, TARVOSA_ERROR_CLASS_NOT_FOUND, "max array dimension is 255");
  // A name of brackets alone has no element type. This test comes after the dimension limit, so
  // 300 brackets report the limit instead.
  if (d == length) return notFound(ct, name);
  tarvosaGC_pushRoot(ct, name.array);
  TarvosaObject element = NULL;
  int32_t code = elementOfName(ct, loader, name, d, &element);
  // Wraps the element once per bracket: for "[[I" the first round gives "[I" and the second "[[I".
  // Linking is left out at each level.
  for (int32_t i = 0; code == 0 && i < d; i++) {
    element = tarvosaLoader_getArrayClassEx(ct, element, 0);
    if (element == NULL) code = notFound(ct, name);
  }
  // createArrayClass entered the class for the element's own loader. The loader asked here may be
  // a different one, so the class is entered for it too.
  if (code == 0) code = tarvosaLoader_addLoadedClass(ct, element, loader);
  tarvosaGC_popRoot(ct);
  if (code == 0) *cls = element;
  return code;
}

// ---- Primitive classes --------------------------------------------------------------------------

static int32_t letterIndex(char letter) {
  for (int32_t i = 0; primitiveLetters[i] != '\0'; i++) {
    if (primitiveLetters[i] == letter) return i;
  }
  return -1;
}

static int32_t makePrimitiveClass(TarvosaThreadContext* ct, char letter) {
  TarvosaObject cls = NULL;
  int32_t code = defineFromBytes(ct, primitiveTemplate, sizeof primitiveTemplate, NULL, &cls);
  if (code != 0) return code;
  tarvosaGC_pushRoot(ct, cls);
  int32_t typeId = tarvosaClass_typeIdOfChar(letter);
  const char* javaName = tarvosaClass_typeIdName(typeId);
  TarvosaObject name = tarvosaClasses_newByteArray(ct, reinterpret_cast<const uint8_t*>(javaName),
                                                   static_cast<int32_t>(strlen(javaName)));
  code =
      name == NULL ? tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "allocate class name") : 0;
  if (code == 0) {
    rename(ct, cls, name);
    // The type id is what makes createArrayClass choose the primitive array flags and
    // arrayClassName look for a letter.
    tarvosaGC_setField(cls, TARVOSA_CLASS_TYPE_AND_INIT_THREAD, static_cast<TarvosaWord>(typeId));
    tarvosaClass_setState(cls, TARVOSA_CLASS_STATE_INITIALIZED);
    code = tarvosaLoader_addLoadedClass(ct, cls, NULL);
  }
  // The slot is written only after every step has succeeded, at the letter's place in
  // primitiveLetters and not in creation order.
  if (code == 0)
    ct->vm->slots[TARVOSA_SLOT_PRIMITIVE_CLASSES + letterIndex(letter)] = tarvosaGC_toWord(cls);
  tarvosaGC_popRoot(ct);
  return code;
}

// Goes in passes, because naming an array class compares its element with the primitive slots: all
// primitive classes come first, then their arrays, and linking starts once both sets exist. The
// first error ends the run, and slots filled until then stay filled.
int32_t tarvosaLoader_initPrimitiveClasses(TarvosaThreadContext* ct) {
  for (int32_t i = 0; primitiveCreationOrder[i] != '\0'; i++) {
    int32_t code = makePrimitiveClass(ct, primitiveCreationOrder[i]);
    if (code != 0) return code;
  }
  for (int32_t i = 0; i < PRIMITIVE_ARRAY_CLASSES; i++) {
    TarvosaObject array = NULL;
    // Called directly and not through tarvosaLoader_getArrayClassEx, which would clear the error
    // and lose the code returned here.
    int32_t code = makeArrayClass(ct, primitiveClass(ct, primitiveLetters[i]), &array);
    if (code != 0) return code;
    ct->vm->slots[TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + i] = tarvosaGC_toWord(array);
  }
  for (int32_t i = 0; i < PRIMITIVE_ARRAY_CLASSES; i++) {
    int32_t code = tarvosaLoader_linkClass(ct, primitiveClass(ct, primitiveLetters[i]));
    if (code != 0) return code;
  }
  for (int32_t i = 0; i < PRIMITIVE_ARRAY_CLASSES; i++) {
    int32_t code = tarvosaLoader_linkClass(
        ct, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + i));
    if (code != 0) return code;
  }
  return 0;
}
