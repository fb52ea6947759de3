// Static binding of the image's natives: each entry of a class record stores its invoke adapter
// and implementation into one method record, found by index in a single forward walk over the
// class's member lists (the builder sorts the entries by member index) or by name. A boot class
// is bound when it is read, from its record found by name.
#include "tarvosa/native_binding.h"

#include "tarvosa/array.h"
#include "tarvosa/class.h"
#include "tarvosa/cpool.h"
#include "tarvosa/error.h"
#include "tarvosa/loader.h"
#include "tarvosa/native_invoke.h"
#include "tarvosa/print.h"
#include "tarvosa/utf8.h"
#include "tarvosa/vm.h"

void tarvosaNative_setMethodEntry(TarvosaThreadContext* ct, TarvosaObject method,
                                  TarvosaInvokeAdapter adapter, void (*implementation)()) {
  TARVOSA_UNUSED(ct);
  if (adapter != NULL)
    tarvosaGC_setField(method, TARVOSA_METHOD_INVOKE_ADAPTER, tarvosaWord_fromFunction(adapter));
  if (implementation == NULL) return;
  tarvosaGC_setField(method, TARVOSA_METHOD_CODE_ENTRY, tarvosaWord_fromFunction(implementation));
  tarvosaGC_setField(method, TARVOSA_MEMBER_FLAGS,
                     tarvosaClass_memberFlags(method) | ACC_TARVOSA_CODE_ENTRY);
}

int32_t tarvosaNative_expectClassInROM(TarvosaThreadContext* ct, TarvosaObject cls) {
  if (tarvosaClass_flags(cls) & ACC_CLASS_IN_ROM) return 0;
  const char* loader = tarvosaClass_loader(cls) == NULL ? "boot" : "system";
  tarvosaPrint_stderr(ct,
                      "Class %C loaded by %s class loader was expected in ROM, but was loaded "
                      "from another source.\n",
                      cls, loader);
  TarvosaObject message = tarvosaString_format(ct,
                                               "Class %C loaded by %s class loader was expected "
                                               "in ROM, but was loaded from another source",
                                               cls, loader);
  return tarvosaError_setString(ct, TARVOSA_ERROR_CLASS_REDEFINED, message);
}

// A cursor over one member list in image order; it only moves forward.
struct MemberCursor {
  TarvosaObject member;
  int32_t index;
};

static TarvosaObject advanceTo(MemberCursor* cursor, int32_t index) {
  while (cursor->index < index) {
    TARVOSA_ASSERT(cursor->member != NULL);
    cursor->member = tarvosaClass_nextMember(cursor->member);
    cursor->index++;
  }
  TARVOSA_ASSERT(cursor->member != NULL);
  return cursor->member;
}

// The member an entry names: by name and signature, or by index in an image class.
static int32_t findMember(TarvosaThreadContext* ct, TarvosaObject cls,
                          const TarvosaNativeBinding* entry, MemberCursor* methods,
                          MemberCursor* fields, TarvosaObject* member) {
  int32_t isMethod = entry->bindingKind == TARVOSA_BINDING_METHOD;
  if (isMethod && entry->boundMemberName != NULL) {
    return tarvosaClass_findMethod(ct, cls, entry->boundMemberName, entry->boundMemberSignature,
                                   member);
  }
  int32_t code = tarvosaNative_expectClassInROM(ct, cls);
  if (code != 0) return code;
  *member = advanceTo(isMethod ? methods : fields, entry->boundMemberIndex);
  return 0;
}

int32_t tarvosaNative_bindClass(TarvosaThreadContext* ct, TarvosaObject cls,
                                const TarvosaNativeClassBinding* record) {
  if (record->boundClassSlot != NULL) *record->boundClassSlot = cls;
  MemberCursor methods = {tarvosaClass_firstMethod(cls), 0};
  MemberCursor fields = {tarvosaClass_firstField(cls), 0};
  for (int32_t i = 0; i < record->bindingCount; i++) {
    const TarvosaNativeBinding* entry = &record->firstBinding[i];
    TarvosaObject member = NULL;
    int32_t code = findMember(ct, cls, entry, &methods, &fields, &member);
    if (code != 0) return code;
    if (entry->boundMemberSlot != NULL) *entry->boundMemberSlot = member;
    if (entry->bindingKind == TARVOSA_BINDING_METHOD && entry->invokeAdapter != NULL) {
      tarvosaNative_setMethodEntry(ct, member,
                                   reinterpret_cast<TarvosaInvokeAdapter>(entry->invokeAdapter),
                                   reinterpret_cast<void (*)()>(entry->nativeImplementation));
    }
  }
  return 0;
}

static const char* recordName(const TarvosaBuilderConfig* config,
                              const TarvosaNativeClassBinding* record) {
  if (record->boundClassName != NULL) return record->boundClassName;
  TARVOSA_ASSERT(record->boundClassIndex >= 0 && record->boundClassIndex < config->classCount);
  return config->classNames[record->boundClassIndex];
}

// A class against a record: by image index when both have one (the image's names are sorted
// and distinct, so index order is name order), else by name.
static int32_t compareWithRecord(TarvosaThreadContext* ct, TarvosaUTF8 name, int32_t imageIndex,
                                 const TarvosaNativeClassBinding* record) {
  if (imageIndex >= 0 && record->boundClassName == NULL)
    return imageIndex < record->boundClassIndex ? -1 : imageIndex > record->boundClassIndex;
  return tarvosaUTF8_compareCString(ct, name, recordName(&ct->vm->config, record));
}

// The records are sorted by class name, bytewise.
const TarvosaNativeClassBinding* tarvosaNative_findClassBinding(TarvosaThreadContext* ct,
                                                                TarvosaUTF8 name,
                                                                int32_t imageIndex) {
  const TarvosaBuilderConfig* config = &ct->vm->config;
  int32_t low = 0, high = config->nativeClassCount - 1;
  while (low <= high) {
    int32_t middle = low + (high - low) / 2;
    const TarvosaNativeClassBinding* record = &config->nativeClasses[middle];
    int32_t d = compareWithRecord(ct, name, imageIndex, record);
    if (d == 0) return record;
    if (d < 0) high = middle - 1;
    else low = middle + 1;
  }
  return NULL;
}

static int32_t bindByName(TarvosaThreadContext* ct, TarvosaObject cls) {
  const TarvosaNativeClassBinding* record = tarvosaNative_findClassBinding(
      ct, tarvosaClass_name(cls), tarvosaCPool_imageIndex(tarvosaClass_cpool(cls)));
  if (record == NULL || !(record->bindingFlags & TARVOSA_BINDING_BOOT_LOADER)) return 0;
  return tarvosaNative_bindClass(ct, cls, record);
}

// A class read while the boot loader already holds one of its name (the new bytes of a class
// being redefined) is not bound: binding would point the VM's slots at a record that is dropped.
int32_t tarvosaNative_bindBootClass(TarvosaThreadContext* ct, TarvosaObject cls) {
  if (!ct->vm->bindBootClassesAtRead || tarvosaClass_loader(cls) != NULL) return 0;
  TarvosaObject loaded = tarvosaLoader_findLoadedClass(ct, NULL, tarvosaClass_name(cls));
  if (loaded != NULL && loaded != cls) return 0;
  return bindByName(ct, cls);
}

int32_t tarvosaNative_bindLoadedBootClasses(TarvosaThreadContext* ct) {
  TarvosaObject classes = NULL;
  int32_t code = tarvosaLoader_getLoadedClasses(ct, NULL, &classes, 0);
  if (code != 0) return code;
  tarvosaGC_pushRoot(ct, classes);
  for (int32_t i = 0; code == 0 && i < tarvosaArray_length(classes); i++) {
    TarvosaObject cls = tarvosaArray_getRef(classes, i);
    if (cls != NULL) code = bindByName(ct, cls);
  }
  tarvosaGC_popRoot(ct);
  if (code == 0) ct->vm->bindBootClassesAtRead = 1;
  return code;
}

extern "C" void tarvosaNative_ignoreRegisterNatives(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
}

extern "C" void tarvosaNative_ignoreRegisterNativesOf(TarvosaThreadContext* ct,
                                                      TarvosaObject receiver) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(receiver);
}
