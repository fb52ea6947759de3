// The verifier's class entry: which classes the verification switches send to it, the views of a
// class record it reads (a native copy of the constant pool's texts and words, each method's code,
// handlers and jsr sites), the class loading it asks for, and the catch frame that takes what the
// verification throws. A class that fails keeps its state: every later use verifies it again.
#include <string.h>

#include "tarvosa/alloc.h"
#include "tarvosa/bytecodes.h"
#include "tarvosa/catch_frame.h"
#include "tarvosa/cpool.h"
#include "tarvosa/exception.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/jstring.h"
#include "tarvosa/loader.h"
#include "tarvosa/resources.h"
#include "tarvosa/verifier.h"
#include "tarvosa/vm.h"

// Names the loader callbacks copy out at once; longer ones go through a block of their own.
static constexpr int32_t SHORT_TEXT_BYTES = 512;
static const char VERIFY_ERROR[] = "java/lang/VerifyError";
static const char SECURITY_EXCEPTION[] = "java/lang/SecurityException";

// Native memory of one class entry, freed on every path out of it.
struct ClassViews {
  TarvosaThreadContext* ct;
  TarvosaObject cls;
  TarvosaObject method;  // being verified, for messages
  TarvosaVerifierPool pool;
  TarvosaVerifierClassView view;
  void* poolBlock;  // texts, words, lengths, text offsets and tags
  char* texts;      // the entries' texts, NUL-terminated
  int32_t textCapacity, textUsed;
  uint8_t* code;
  int32_t codeCapacity;
  int32_t* interfaces;
  TarvosaVerifierHandler* handlers;
  int32_t handlerCapacity;
  TarvosaVerifierSite* sites;
  int32_t siteCapacity;
};

static ClassViews* viewsOf(TarvosaVerifier* v) {
  return static_cast<ClassViews*>(tarvosaVerifier_env(v));
}

// ---- Failures -----------------------------------------------------------------------------------

static TarvosaObject bootClass(TarvosaThreadContext* ct, const char* name) {
  TarvosaObject cls = NULL;
  if (tarvosaLoader_loadBootClass(ct, name, &cls) != 0) tarvosaError_clear(ct);
  return cls;
}

static int32_t isA(TarvosaThreadContext* ct, TarvosaObject object, TarvosaObject cls) {
  return cls != NULL && tarvosaClass_isSubtypeOf(ct, tarvosaObject_class(object), cls);
}

[[noreturn]] static void throwVerifyError(TarvosaThreadContext* ct, TarvosaObject message,
                                          TarvosaObject cause) {
  tarvosaGC_pushRoot(ct, message);
  tarvosaGC_pushRoot(ct, cause);
  TarvosaObject error = tarvosaException_newException(ct, bootClass(ct, VERIFY_ERROR), message);
  if (cause != NULL && error != tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PREALLOCATED_OOM))
    tarvosaGC_setRefField(ct, error, TARVOSA_THROWABLE_CAUSE, cause);
  tarvosaException_throw(ct, error);
}

static void failVerification(TarvosaVerifier* v, const char* message) {
  ClassViews* c = viewsOf(v);
  throwVerifyError(c->ct, tarvosaString_format(c->ct, "%Q: %s", c->method, message), NULL);
}

// A class that could not be loaded for a type check: NoClassDefFoundError and SecurityException
// pass as they are, ClassNotFoundException becomes NoClassDefFoundError, anything else a
// VerifyError caused by it.
[[noreturn]] static void throwLoadingError(ClassViews* c) {
  TarvosaThreadContext* ct = c->ct;
  TarvosaObject e = tarvosaError_toException(ct);
  tarvosaException_setPending(ct, NULL);
  tarvosaGC_pushRoot(ct, e);
  TarvosaVMData* vm = ct->vm;
  TarvosaObject detail = tarvosaClass_objectAt(e, TARVOSA_THROWABLE_DETAIL_MESSAGE);
  if (isA(ct, e, tarvosaVM_slotObject(vm, TARVOSA_SLOT_NO_CLASS_DEF_FOUND_ERROR)) ||
      isA(ct, e, bootClass(ct, SECURITY_EXCEPTION)))
    tarvosaException_throw(ct, e);
  if (isA(ct, e, tarvosaVM_slotObject(vm, TARVOSA_SLOT_CLASS_NOT_FOUND_EXCEPTION)))
    tarvosaException_throwNoClassDefFoundError(ct, detail);
  throwVerifyError(ct,
                   tarvosaString_format(ct, "%Q: exception during verification: %C: %J", c->method,
                                        tarvosaObject_class(e), detail),
                   e);
}

// ---- What the verifier asks of the classes ------------------------------------------------------

static void* loadClass(TarvosaVerifier* v, const uint8_t* name, int32_t length) {
  ClassViews* c = viewsOf(v);
  TarvosaThreadContext* ct = c->ct;
  TarvosaObject bytes = tarvosaAlloc_allocByteArray(ct, length);
  if (bytes == NULL) tarvosaException_throwOutOfMemoryError(ct);
  for (int32_t i = 0; i < length; i++) tarvosaArray_setByte(bytes, i, name[i]);
  TarvosaObject cls = NULL;
  tarvosaGC_pushRoot(ct, bytes);
  int32_t code = tarvosaLoader_loadClassInHeap(ct, tarvosaClass_loader(c->cls),
                                               TarvosaUTF8{bytes, -1}, -1, &cls);
  if (code == TARVOSA_ERROR_JAVA_EXCEPTION)
    code = tarvosaCPool_wrapClassNotFound(ct, TarvosaUTF8{bytes, -1});
  tarvosaGC_popRoot(ct);
  if (code == 0) code = tarvosaLoader_linkClass(ct, cls);
  if (code != 0) throwLoadingError(c);
  return cls;
}

static void* superclassOf(TarvosaVerifier* v, void* cls) {
  return tarvosaClass_getSuperclassOrNull(viewsOf(v)->ct, static_cast<TarvosaObject>(cls));
}

static int32_t isInterface(TarvosaVerifier* v, void* cls) {
  TARVOSA_UNUSED(v);
  return tarvosaClass_isInterface(static_cast<TarvosaObject>(cls));
}

static int32_t isSubtypeOf(TarvosaVerifier* v, void* cls, void* of) {
  return tarvosaClass_isSubtypeOf(viewsOf(v)->ct, static_cast<TarvosaObject>(cls),
                                  static_cast<TarvosaObject>(of));
}

static int32_t nameOf(TarvosaVerifier* v, void* cls, uint8_t* buffer, int32_t size) {
  TarvosaThreadContext* ct = viewsOf(v)->ct;
  TarvosaUTF8 name = tarvosaClass_name(static_cast<TarvosaObject>(cls));
  int32_t length = tarvosaUTF8_length(ct, name);
  if (length >= size) return -1;
  return tarvosaUTF8_toCString(ct, name, 0, -1, reinterpret_cast<char*>(buffer), size);
}

// NUL-terminated copies of the texts a member lookup takes: in the buffer, or in a block of
// their own (freed by the caller) when longer.
static char* cText(const uint8_t* text, int32_t length, char* buffer) {
  char* out = buffer;
  if (length >= SHORT_TEXT_BYTES) {
    out = static_cast<char*>(
        tarvosaResources_malloc(static_cast<size_t>(length) + 1, "VERIFY", __LINE__));
    if (out == NULL) return NULL;
  }
  memcpy(out, text, static_cast<size_t>(length));
  out[length] = 0;
  return out;
}

static void* findMember(TarvosaVerifier* v, void* cls, int32_t isField, const uint8_t* name,
                        int32_t nameLength, const uint8_t* descriptor, int32_t descriptorLength,
                        uint32_t* flags) {
  TarvosaThreadContext* ct = viewsOf(v)->ct;
  char shortName[SHORT_TEXT_BYTES], shortDescriptor[SHORT_TEXT_BYTES];
  char* n = cText(name, nameLength, shortName);
  char* d = cText(descriptor, descriptorLength, shortDescriptor);
  TarvosaObject member = NULL;
  if (n != NULL && d != NULL) {
    int32_t kind = isField ? TARVOSA_MEMBER_KIND_FIELD : TARVOSA_MEMBER_KIND_METHOD;
    if (tarvosaClass_lookupMember(ct, kind, static_cast<TarvosaObject>(cls), n, d, &member) != 0)
      tarvosaError_clear(ct);
  }
  if (n != NULL && n != shortName) tarvosaResources_free(n);
  if (d != NULL && d != shortDescriptor) tarvosaResources_free(d);
  if (n == NULL || d == NULL) tarvosaException_throwOutOfMemoryError(ct);
  if (member == NULL) return NULL;
  *flags = tarvosaClass_memberFlags(member) & TARVOSA_METHOD_FILE_FLAGS;
  return tarvosaClass_memberClass(member);
}

static int32_t samePackage(TarvosaVerifier* v, void* a, void* b) {
  return tarvosaClass_samePackage(viewsOf(v)->ct, static_cast<TarvosaObject>(a),
                                  static_cast<TarvosaObject>(b));
}

static const TarvosaVerifierLoader LOADER = {loadClass, superclassOf, isInterface, isSubtypeOf,
                                             nameOf,    findMember,   samePackage};

// ---- The pool's view ----------------------------------------------------------------------------

// The text of an entry as the VM keeps it: a Utf8 entry's, a resolved Class entry's name.
static TarvosaUTF8 entryText(TarvosaThreadContext* ct, TarvosaObject pool, int32_t i) {
  int32_t tag = tarvosaCPool_getTag(pool, i);
  TarvosaUTF8 name = {NULL, -1};
  if (tag == TARVOSA_CONSTANT_UTF8) return TarvosaUTF8{pool, i};
  if ((tag == TARVOSA_CONSTANT_CLASS && tarvosaCPool_isResolved(ct, pool, i)) ||
      tag == TARVOSA_CONSTANT_ROM_CLASS) {
    if (tarvosaCPool_classEntryName(ct, pool, i, &name) != 0)
      tarvosaException_throwOutOfMemoryError(ct);
  }
  return name;
}

static uint32_t entryWord(TarvosaThreadContext* ct, TarvosaObject pool, int32_t i) {
  int32_t tag = tarvosaCPool_getTag(pool, i);
  TarvosaWord raw = 0;
  switch (tag) {
    case TARVOSA_CONSTANT_CLASS:
      return tarvosaCPool_isResolved(ct, pool, i) ? 0 : tarvosaCPool_raw(pool, i);
    case TARVOSA_CONSTANT_FIELDREF:
    case TARVOSA_CONSTANT_METHODREF:
    case TARVOSA_CONSTANT_INTERFACE_METHODREF:
      return tarvosaCPool_symbolicMemberRef(ct, pool, i, &raw) ? raw : 0;
    case TARVOSA_CONSTANT_NAME_AND_TYPE:
    case TARVOSA_CONSTANT_INVOKE_DYNAMIC:
      return tarvosaCPool_raw(pool, i);
    default:
      return 0;
  }
}

// Room for a pool's texts to start with, per entry; the block doubles when a text does not fit.
static constexpr int32_t TEXT_BYTES_PER_ENTRY = 16;

static void* grownBlock(ClassViews* c, void* block, int32_t* capacity, int32_t needed,
                        size_t elementSize) {
  if (needed <= *capacity) return block;
  void* bigger = tarvosaResources_realloc(block, *capacity * elementSize, needed * elementSize,
                                          "VERIFY", __LINE__);
  if (bigger == NULL) tarvosaException_throwOutOfMemoryError(c->ct);
  *capacity = needed;
  return bigger;
}

// Copies the text, NUL-terminated, to the end of the text block; answers its offset there. A copy
// that filled the room left is checked against the text's length and redone in a bigger block.
static int32_t appendText(ClassViews* c, TarvosaUTF8 text, int32_t* length) {
  for (;;) {
    int32_t room = c->textCapacity - c->textUsed;
    char* at = c->texts + c->textUsed;
    int32_t n = room > 0 ? tarvosaUTF8_toCString(c->ct, text, 0, -1, at, room) : 0;
    if (room > 0 && (n < room - 1 || tarvosaUTF8_length(c->ct, text) == n)) {
      *length = n;
      c->textUsed += n + 1;
      return c->textUsed - n - 1;
    }
    int32_t needed = c->textUsed + tarvosaUTF8_length(c->ct, text) + 1;
    if (needed < 2 * c->textCapacity) needed = 2 * c->textCapacity;
    c->texts = static_cast<char*>(grownBlock(c, c->texts, &c->textCapacity, needed, 1));
  }
}

// Each entry's text is read once: copied into the text block at an offset, the offsets turned
// into addresses when the block no longer moves.
static void buildPool(ClassViews* c) {
  TarvosaThreadContext* ct = c->ct;
  TarvosaObject pool = tarvosaClass_cpool(c->cls);
  int32_t size = tarvosaCPool_size(pool);
  size_t n = static_cast<size_t>(size);
  size_t bytes = n * (sizeof(uint8_t*) + sizeof(uint32_t) + 2 * sizeof(int32_t) + 1);
  c->poolBlock = tarvosaResources_calloc(1, bytes, "VERIFY", __LINE__);
  if (c->poolBlock == NULL) tarvosaException_throwOutOfMemoryError(ct);
  const uint8_t** texts = static_cast<const uint8_t**>(c->poolBlock);
  uint32_t* words = reinterpret_cast<uint32_t*>(texts + n);
  int32_t* lengths = reinterpret_cast<int32_t*>(words + n);
  int32_t* offsets = lengths + n;
  uint8_t* tags = reinterpret_cast<uint8_t*>(offsets + n);
  c->texts = static_cast<char*>(
      grownBlock(c, c->texts, &c->textCapacity, size * TEXT_BYTES_PER_ENTRY + 1, 1));
  for (int32_t i = 1; i < size; i++) {
    tarvosaScheduler_poll(ct);
    tags[i] = static_cast<uint8_t>(tarvosaCPool_getTag(pool, i));
    words[i] = entryWord(ct, pool, i);
    TarvosaUTF8 text = entryText(ct, pool, i);
    offsets[i] = tarvosaUTF8_isEmpty(text) ? -1 : appendText(c, text, &lengths[i]);
  }
  for (int32_t i = 1; i < size; i++) {
    if (offsets[i] >= 0) texts[i] = reinterpret_cast<const uint8_t*>(c->texts + offsets[i]);
  }
  c->pool = TarvosaVerifierPool{size, tags, words, texts, lengths};
}

// ---- A method's view ----------------------------------------------------------------------------

static void copyCode(ClassViews* c, TarvosaObject bytes, TarvosaVerifierMethodView* m) {
  m->codeLength = tarvosaArray_length(bytes);
  c->code = static_cast<uint8_t*>(grownBlock(c, c->code, &c->codeCapacity, m->codeLength, 1));
  tarvosaGC_copyToCArrayBytesRaw(NULL, bytes, 0, c->code, 0, m->codeLength);
  m->code = c->code;
}

static void copyHandlers(ClassViews* c, TarvosaObject method, TarvosaVerifierMethodView* m) {
  TarvosaObject table = tarvosaClass_objectAt(method, TARVOSA_METHOD_EXCEPTION_TABLE);
  m->handlerCount = table == NULL ? 0 : tarvosaArray_length(table) / 4;
  c->handlers = static_cast<TarvosaVerifierHandler*>(grownBlock(
      c, c->handlers, &c->handlerCapacity, m->handlerCount, sizeof(TarvosaVerifierHandler)));
  for (int32_t i = 0; i < m->handlerCount; i++) {
    c->handlers[i] =
        TarvosaVerifierHandler{static_cast<int32_t>(tarvosaArray_getChar(table, 4 * i)),
                               static_cast<int32_t>(tarvosaArray_getChar(table, 4 * i + 1)),
                               static_cast<int32_t>(tarvosaArray_getChar(table, 4 * i + 2)),
                               static_cast<int32_t>(tarvosaArray_getChar(table, 4 * i + 3))};
  }
  m->handlers = c->handlers;
}

// The prepared instructions in code order, as the class reader numbered them; a jsr's site has
// its return-address record.
static void copySites(ClassViews* c, TarvosaObject method, TarvosaVerifierMethodView* m) {
  TarvosaObject records = tarvosaClass_objectAt(method, TARVOSA_METHOD_CALL_SITES);
  int32_t count = records == NULL ? 0 : tarvosaArray_length(records);
  c->sites = static_cast<TarvosaVerifierSite*>(
      grownBlock(c, c->sites, &c->siteCapacity, count, sizeof(TarvosaVerifierSite)));
  TarvosaCodeBytes code = {m->code};
  int32_t k = 0;
  for (int32_t pc = 0; pc < m->codeLength && k < count;) {
    uint32_t op = m->code[pc];
    if (op == TARVOSA_OP_JSR || op == TARVOSA_OP_JSR_W || op == TARVOSA_OP_INVOKEDYNAMIC) {
      TarvosaObject record =
          op == TARVOSA_OP_INVOKEDYNAMIC ? NULL : tarvosaArray_getRef(records, k);
      c->sites[k++] = TarvosaVerifierSite{
          pc,
          record == NULL ? -1
                         : static_cast<int32_t>(tarvosaClass_wordAt(record, TARVOSA_JSR_TARGET)),
          record == NULL ? -1
                         : static_cast<int32_t>(tarvosaClass_wordAt(record, TARVOSA_JSR_NEXT))};
    }
    int64_t length = tarvosaBytecode_lengthAt(code, m->codeLength, pc);
    if (length <= 0) break;
    pc += static_cast<int32_t>(length);
  }
  m->siteCount = k;
  m->sites = c->sites;
}

static void methodView(ClassViews* c, TarvosaObject method, TarvosaVerifierMethodView* m) {
  *m = TarvosaVerifierMethodView{};
  uint32_t nameAndType = tarvosaClass_wordAt(method, TARVOSA_MEMBER_NAME_AND_TYPE);
  m->flags = tarvosaClass_memberFlags(method) & TARVOSA_METHOD_FILE_FLAGS;
  m->nameIndex = static_cast<int32_t>(nameAndType >> 16);
  m->descriptorIndex = static_cast<int32_t>(nameAndType & 0xFFFF);
  if (!tarvosaClass_recordHasWord(method, TARVOSA_METHOD_STACK_AND_SIGNATURE)) return;
  TarvosaObject bytes = tarvosaClass_objectAt(method, TARVOSA_METHOD_BYTECODE);
  if (bytes == NULL) return;
  m->maxLocals =
      static_cast<int32_t>(tarvosaClass_wordAt(method, TARVOSA_METHOD_ARGS_AND_LOCALS) & 0xFFFF);
  m->maxStack =
      static_cast<int32_t>(tarvosaClass_wordAt(method, TARVOSA_METHOD_STACK_AND_SIGNATURE) >> 16);
  copyCode(c, bytes, m);
  copyHandlers(c, method, m);
  copySites(c, method, m);
}

// Every method of the class with bytecode, in declaration order. Methods that the class only
// borrows (copies of interface methods) have another class's pool and are verified there.
static void copyInterfaces(ClassViews* c) {
  int32_t count = tarvosaClass_numInterfaces(c->ct, c->cls);
  c->interfaces = static_cast<int32_t*>(
      tarvosaResources_calloc(static_cast<size_t>(count) + 1, sizeof(int32_t), "VERIFY", __LINE__));
  if (c->interfaces == NULL) tarvosaException_throwOutOfMemoryError(c->ct);
  for (int32_t i = 0; i < count; i++)
    c->interfaces[i] = tarvosaClass_getInterfaceIndex(c->ct, c->cls, i);
  c->view.interfaceCount = count;
}

static void verifyMethods(TarvosaVerifier* v, ClassViews* c) {
  buildPool(c);
  copyInterfaces(c);
  TarvosaObject cls = c->cls;
  c->view = TarvosaVerifierClassView{
      &c->pool,
      static_cast<int32_t>(tarvosaClass_wordAt(cls, TARVOSA_CLASS_THIS_CLASS)),
      static_cast<int32_t>(tarvosaClass_wordAt(cls, TARVOSA_CLASS_SUPER)),
      c->interfaces,
      c->view.interfaceCount,
      tarvosaClass_majorVersion(cls),
      cls,
      tarvosaClass_isArray(cls) ? NULL : tarvosaClass_objectAt(cls, TARVOSA_CLASS_ELEMENT_OR_HOST),
      &LOADER};
  tarvosaVerifier_beginClass(v, &c->view, failVerification, c);
  TarvosaObject pool = tarvosaClass_cpool(cls);
  for (TarvosaObject m = tarvosaClass_firstMethod(cls); m != NULL; m = tarvosaClass_nextMember(m)) {
    if (tarvosaClass_memberClass(m) != cls ||
        tarvosaClass_objectAt(m, TARVOSA_MEMBER_CPOOL) != pool)
      continue;
    c->method = m;
    TarvosaVerifierMethodView view;
    methodView(c, m, &view);
    tarvosaVerifier_verifyMethod(v, &view);
  }
}

static void freeViews(ClassViews* c) {
  void* blocks[] = {c->poolBlock, c->texts, c->interfaces, c->code, c->handlers, c->sites};
  for (void* block : blocks) {
    if (block != NULL) tarvosaResources_free(block);
  }
}

// ---- The class entry ----------------------------------------------------------------------------

// The thread's verifier when it is free; a verification nested in another (a class loaded for a
// type check whose initialisation verifies) gets one of its own.
static TarvosaVerifier* takeVerifier(TarvosaThreadContext* ct) {
  TarvosaVerifier* v = static_cast<TarvosaVerifier*>(ct->verifierState);
  if (v == NULL) {
    v = tarvosaVerifier_new(ct);
    ct->verifierState = v;
  } else if (tarvosaVerifier_inUse(v)) {
    v = tarvosaVerifier_new(ct);
  }
  if (v != NULL) tarvosaVerifier_setInUse(v, 1);
  return v;
}

static void releaseVerifier(TarvosaThreadContext* ct, TarvosaVerifier* v) {
  if (v == ct->verifierState) tarvosaVerifier_setInUse(v, 0);
  else tarvosaVerifier_free(v);
}

// The run-time library asks that the generated serialization constructors, which break the
// constructor rules on purpose, are not verified: subclasses of MagicAccessorImpl.
static int32_t isMagicAccessor(TarvosaThreadContext* ct, TarvosaObject cls) {
  TarvosaObject magic = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_MAGIC_ACCESSOR);
  return magic != NULL && tarvosaClass_isSubtypeOf(ct, cls, magic);
}

// -Xverify:remote (the default) verifies the classes of every loader but the boot loader's,
// -Xverify:all adds the boot loader's class files, -Xverify:none nothing; image classes never.
static int32_t isToBeVerified(TarvosaThreadContext* ct, TarvosaObject cls) {
  const TarvosaBuilderConfig* config = &ct->vm->config;
  if (tarvosaClass_flags(cls) & (ACC_CLASS_IN_ROM | ACC_TARVOSA_ARRAY)) return 0;
  int32_t on = tarvosaClass_loader(cls) == NULL ? config->verifyAll
                                                : config->verifyAll || config->verifyClasses;
  return on && !isMagicAccessor(ct, cls);
}

TarvosaObject tarvosaVerifier_verifyClass(TarvosaThreadContext* ct, TarvosaObject cls) {
  return isToBeVerified(ct, cls) ? tarvosaVerifier_verifyClassNow(ct, cls) : NULL;
}

TarvosaObject tarvosaVerifier_verifyClassNow(TarvosaThreadContext* ct, TarvosaObject cls) {
  TarvosaVerifier* volatile v = takeVerifier(ct);
  if (v == NULL) return tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PREALLOCATED_OOM);
  ClassViews c = {};
  c.ct = ct;
  c.cls = cls;
  TarvosaObject area = tarvosaAlloc_saveAndClearArea(ct);
  tarvosaGC_pushRoot(ct, cls);
  int32_t top = ct->stackTop, pc = ct->callMark, inJavaCall = ct->inJavaCall;
  TarvosaObject volatile failure = NULL;
  TarvosaCatchFrame cf;
  tarvosaCatchFrame_link(ct, &cf, ct->frameIndex, 1);
  if (_setjmp(cf.jumpBuffer) == 0) {
    verifyMethods(v, &c);
  } else {
    tarvosaInterpreter_truncateStack(ct, top);
    tarvosaInterpreter_setPc(ct, pc);
    ct->inJavaCall = inJavaCall;
    failure = tarvosaException_getPending(ct);
    tarvosaException_setPending(ct, NULL);
  }
  tarvosaCatchFrame_unlink(ct, &cf);
  freeViews(&c);
  releaseVerifier(ct, v);
  tarvosaGC_popRoot(ct);
  tarvosaAlloc_restoreArea(ct, area);
  return failure;
}
