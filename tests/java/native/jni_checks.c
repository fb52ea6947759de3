/* Natives of JniCalls: each runs a table of JNI calls and answers a report of what they gave.
 * With `standard` false a native also runs the calls whose outcome is this VM's own (refusals
 * the JNI leaves open). */
#define _GNU_SOURCE
#include <jni.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>

/* Collects the outcome of JNI calls as lines of text and hands them to Java as one string. A
   native takes the one static buffer from startReport, appends to it with put, lets pending report
   and clear an exception after a call that may throw, and ends with answer, which makes the Java
   string. The buffer is shared, so two natives must not fill it at the same time; the attach tests
   write it from a second thread only while the first waits in pthread_join. used is the offset of
   the terminating zero and stays below the size of text. */
typedef struct {
  char text[16384];
  size_t used;
} Report;

static void put(Report* r, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  /* vsnprintf returns the length the whole text would have had, even when it was cut. With used at
     16380 and 10 characters to add, it stores 3 and a zero but returns 10; used becomes 16390 and
     is then set back to 16383, the offset of that zero. Later calls have room for the zero alone,
     so a full report stays terminated and drops what follows. */
  int n = vsnprintf(r->text + r->used, sizeof r->text - r->used, format, ap);
  va_end(ap);
  if (n > 0) r->used += (size_t)n;
  if (r->used >= sizeof r->text) r->used = sizeof r->text - 1;
}

/* The one report, emptied: each native fills it and answers it before it returns. */
static Report* startReport(void) {
  static Report report;
  report.used = 0;
  report.text[0] = 0;
  return &report;
}

/* NewStringUTF builds a Java string from the buffer's text, so the next native may empty the
   buffer without changing an answer already given. An exception must not be pending here, which is
   why the natives run pending after calls that can throw. */
static jstring answer(JNIEnv* env, Report* r) { return (*env)->NewStringUTF(env, r->text); }

/* The UTF-8 text of a string into buf; "null" for NULL. */
static const char* text(JNIEnv* env, jobject s, char* buf, size_t size) {
  /* NULL is answered with a literal and buf is left alone. Otherwise the result is buf itself, so
     two different strings put through the same buf must not be arguments of one put: the later
     conversion would overwrite the earlier one. */
  if (s == NULL) return "null";
  /* This is the length in modified UTF-8 bytes, not in chars, and it excludes the terminator. It
     gives the place of the zero below, so the result is terminated whether or not the region call
     wrote one. */
  jsize length = (*env)->GetStringUTFLength(env, s);
  if ((size_t)length >= size) length = (jsize)size - 1;
  (*env)->GetStringUTFRegion(env, s, 0, (*env)->GetStringLength(env, s), buf);
  buf[length] = 0;
  return buf;
}

/* The class name of the pending exception, cleared; "none" when nothing is pending. */
static void pending(JNIEnv* env, Report* r, const char* what) {
  /* The local reference keeps the throwable reachable after ExceptionClear. The clear has to come
     before the lookups and the getName call, since JNI allows only a few functions while an
     exception is pending. Callers rely on it too: after pending, the next JNI call of the test
     starts with nothing pending. */
  jthrowable t = (*env)->ExceptionOccurred(env);
  if (t == NULL) {
    put(r, "%s: none\n", what);
    return;
  }
  (*env)->ExceptionClear(env);
  jclass classClass = (*env)->FindClass(env, "java/lang/Class");
  jmethodID getName = (*env)->GetMethodID(env, classClass, "getName", "()Ljava/lang/String;");
  jobject name = (*env)->CallObjectMethod(env, (*env)->GetObjectClass(env, t), getName);
  char buf[200];
  put(r, "%s: %s\n", what, text(env, name, buf, sizeof buf));
}

/* ---- Calls ---------------------------------------------------------------------------------- */

#define V_HELPERS(Type, jtype)                                                        \
  static jtype virtual##Type(JNIEnv* env, jobject o, jmethodID m, ...) {              \
    va_list ap;                                                                       \
    va_start(ap, m);                                                                  \
    jtype result = (*env)->Call##Type##MethodV(env, o, m, ap);                        \
    va_end(ap);                                                                       \
    return result;                                                                    \
  }                                                                                   \
  static jtype nonvirtual##Type(JNIEnv* env, jobject o, jclass c, jmethodID m, ...) { \
    va_list ap;                                                                       \
    va_start(ap, m);                                                                  \
    jtype result = (*env)->CallNonvirtual##Type##MethodV(env, o, c, m, ap);           \
    va_end(ap);                                                                       \
    return result;                                                                    \
  }                                                                                   \
  static jtype static##Type(JNIEnv* env, jclass c, jmethodID m, ...) {                \
    va_list ap;                                                                       \
    va_start(ap, m);                                                                  \
    jtype result = (*env)->CallStatic##Type##MethodV(env, c, m, ap);                  \
    va_end(ap);                                                                       \
    return result;                                                                    \
  }
/* Each line defines three variadic functions, such as virtualInt, nonvirtualInt and staticInt,
   that turn their arguments into a va_list for the V form of the call. C promotes the arguments on
   the way: boolean, byte, char and short arrive as int and float as double, as in the plain
   variadic JNI call. */
V_HELPERS(Boolean, jboolean)
V_HELPERS(Byte, jbyte)
V_HELPERS(Char, jchar)
V_HELPERS(Short, jshort)
V_HELPERS(Int, jint)
V_HELPERS(Long, jlong)
V_HELPERS(Float, jfloat)
V_HELPERS(Double, jdouble)
V_HELPERS(Object, jobject)

static void virtualVoid(JNIEnv* env, jobject o, jmethodID m, ...) {
  /* The three void helpers are written out because V_HELPERS stores the result in a variable of
     the return type, and a variable cannot be void. */
  va_list ap;
  va_start(ap, m);
  (*env)->CallVoidMethodV(env, o, m, ap);
  va_end(ap);
}
/* The class c decides which implementation runs, not the class of o. The callers pass sub with
   valuesClass, so an override in sub's class is bypassed. */
static void nonvirtualVoid(JNIEnv* env, jobject o, jclass c, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  (*env)->CallNonvirtualVoidMethodV(env, o, c, m, ap);
  va_end(ap);
}
static void staticVoid(JNIEnv* env, jclass c, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  (*env)->CallStaticVoidMethodV(env, c, m, ap);
  va_end(ap);
}

/* Nine results of one member through sub (virtual, then non-virtual as Values) and Statics. */
#define CALL_ALL(Type, jtype, name, sig, field, arg, show)                        \
  do {                                                                            \
    jmethodID m = (*env)->GetMethodID(env, valuesClass, name, sig);               \
    jmethodID sm = (*env)->GetStaticMethodID(env, staticsClass, name, sig);       \
    jvalue a[1];                                                                  \
    a[0].field = arg;                                                             \
    jtype got[9];                                                                 \
    got[0] = (*env)->Call##Type##Method(env, sub, m, arg);                        \
    got[1] = virtual##Type(env, sub, m, arg);                                     \
    got[2] = (*env)->Call##Type##MethodA(env, sub, m, a);                         \
    got[3] = (*env)->CallNonvirtual##Type##Method(env, sub, valuesClass, m, arg); \
    got[4] = nonvirtual##Type(env, sub, valuesClass, m, arg);                     \
    got[5] = (*env)->CallNonvirtual##Type##MethodA(env, sub, valuesClass, m, a);  \
    got[6] = (*env)->CallStatic##Type##Method(env, staticsClass, sm, arg);        \
    got[7] = static##Type(env, staticsClass, sm, arg);                            \
    got[8] = (*env)->CallStatic##Type##MethodA(env, staticsClass, sm, a);         \
    put(r, "%-7s", #Type);                                                        \
    for (int k = 0; k < 9; k++) {                                                 \
      show;                                                                       \
    }                                                                             \
    put(r, "\n");                                                                 \
    pending(env, r, "  pending");                                                 \
  } while (0)

/* Uses method IDs in ways that do not match the call: static for instance, instance for static,
   the wrong return type, and an ordinary method as a constructor. JNI does not define the outcome,
   so this runs only when standard is false. Each result is printed before pending is asked,
   because the call returns a value even when it leaves an exception. */
static void refusedCalls(JNIEnv* env, Report* r, jobject values, jclass valuesClass,
                         jclass staticsClass) {
  jmethodID staticI = (*env)->GetStaticMethodID(env, staticsClass, "i", "(I)I");
  jmethodID instanceI = (*env)->GetMethodID(env, valuesClass, "i", "(I)I");
  jmethodID instanceV = (*env)->GetMethodID(env, valuesClass, "v", "(I)V");
  /* The A form reads its arguments from a jvalue array rather than from the argument list, so the
     same mismatch is tried through both routes. */
  jvalue one[1];
  one[0].i = 1;
  put(r, "static ID as instance %d\n", (*env)->CallIntMethod(env, values, staticI, 1));
  pending(env, r, "  pending");
  put(r, "static ID as instance (A) %d\n", (*env)->CallIntMethodA(env, values, staticI, one));
  pending(env, r, "  pending");
  put(r, "instance ID as static %d\n",
      (*env)->CallStaticIntMethod(env, staticsClass, instanceI, 1));
  pending(env, r, "  pending");
  put(r, "int of a void method %d\n", (*env)->CallIntMethod(env, values, instanceV, 1));
  pending(env, r, "  pending");
  put(r, "long of an int method %lld\n",
      (long long)(*env)->CallLongMethod(env, values, instanceI, 1));
  pending(env, r, "  pending");
  put(r, "new object through a method %s\n",
      (*env)->NewObject(env, valuesClass, instanceI, 1) == NULL ? "NULL" : "made");
  pending(env, r, "  pending");
  (*env)->CallVoidMethod(env, values, instanceI, 1);
  /* A void call has no result to print, so the exception, or "none", is the whole outcome of this
     case. */
  pending(env, r, "void of an int method");
}

/* The member IDs come from the classes of values and statics, while most instance calls go to sub.
   The virtual columns therefore show the dispatch to sub's class and the non-virtual columns the
   method of values' class. CALL_ALL uses env, r, sub, valuesClass and staticsClass by name, so
   these must be in scope under exactly those names. */
JNIEXPORT jstring JNICALL Java_JniCalls_calls(JNIEnv* env, jclass self, jobject values, jobject sub,
                                              jobject statics, jboolean standard) {
  (void)self;
  Report* r = startReport();
  jclass valuesClass = (*env)->GetObjectClass(env, values);
  jclass staticsClass = (*env)->GetObjectClass(env, statics);
  char buf[200];
  put(r, "columns: virtual V A, non-virtual V A, static V A\n");
  /* The last argument of CALL_ALL is code, run once for each k from 0 to 8, and picks the print
     format for the type. The argument before it is passed as is to the variadic and V forms and
     stored in the named jvalue member for the A form. */
  CALL_ALL(Boolean, jboolean, "z", "(Z)Z", z, JNI_TRUE, put(r, " %d", got[k]));
  CALL_ALL(Byte, jbyte, "b", "(B)B", b, (jbyte)-128, put(r, " %d", got[k]));
  /* jchar is unsigned and 16 bits wide, so this passes 65534. A path that took it for a signed
     short would turn it into -2. */
  CALL_ALL(Char, jchar, "c", "(C)C", c, (jchar)0xFFFE, put(r, " %d", got[k]));
  CALL_ALL(Short, jshort, "s", "(S)S", s, (jshort)32767, put(r, " %d", got[k]));
  CALL_ALL(Int, jint, "i", "(I)I", i, 41, put(r, " %d", got[k]));
  /* 1 << 40 is 1099511627776, whose low 32 bits are all zero, so a path that dropped the upper
     half of a long would pass 0. The cast comes before the shift because a 32-bit int cannot be
     shifted by 40. */
  CALL_ALL(Long, jlong, "j", "(J)J", j, (jlong)1 << 40, put(r, " %lld", (long long)got[k]));
  /* The variadic and V forms carry this value as a double, while the A form holds a real float in
     its jvalue. 1.5 is exact in both, so the columns can be compared without rounding. */
  CALL_ALL(Float, jfloat, "f", "(F)F", f, 1.5f, put(r, " %g", (double)got[k]));
  CALL_ALL(Double, jdouble, "d", "(D)D", d, 2.25, put(r, " %g", got[k]));
  jstring x = (*env)->NewStringUTF(env, "x");
  CALL_ALL(Object, jobject, "l", "(Ljava/lang/Object;)Ljava/lang/Object;", l, x,
           put(r, " %s", text(env, got[k], buf, sizeof buf)));

  /* Void: the effect is the field last of the receiver, or Statics.last. */
  jmethodID v = (*env)->GetMethodID(env, valuesClass, "v", "(I)V");
  jmethodID sv = (*env)->GetStaticMethodID(env, staticsClass, "v", "(I)V");
  jfieldID last = (*env)->GetFieldID(env, valuesClass, "last", "I");
  jfieldID staticLast = (*env)->GetStaticFieldID(env, staticsClass, "last", "I");
  jvalue a[1];
  put(r, "Void   ");
  for (int k = 0; k < 9; k++) {
    /* The arguments run from 100 to 900, a different one for each form, so a call that had no
       effect shows up as the number of an earlier call instead of its own. */
    jint arg = 100 * (k + 1);
    a[0].i = arg;
    switch (k) {
      case 0:
        (*env)->CallVoidMethod(env, sub, v, arg);
        break;
      case 1:
        virtualVoid(env, sub, v, arg);
        break;
      case 2:
        (*env)->CallVoidMethodA(env, sub, v, a);
        break;
      case 3:
        (*env)->CallNonvirtualVoidMethod(env, sub, valuesClass, v, arg);
        break;
      case 4:
        nonvirtualVoid(env, sub, valuesClass, v, arg);
        break;
      case 5:
        (*env)->CallNonvirtualVoidMethodA(env, sub, valuesClass, v, a);
        break;
      case 6:
        (*env)->CallStaticVoidMethod(env, staticsClass, sv, arg);
        break;
      case 7:
        staticVoid(env, staticsClass, sv, arg);
        break;
      default:
        (*env)->CallStaticVoidMethodA(env, staticsClass, sv, a);
        break;
    }
    /* Forms 0 to 5 act on the object sub and forms 6 to 8 on the class, so the field to read
       changes at 6. It is read inside the loop because the next call overwrites it. */
    put(r, " %d",
        k < 6 ? (*env)->GetIntField(env, sub, last)
              : (*env)->GetStaticIntField(env, staticsClass, staticLast));
  }
  put(r, "\n");
  pending(env, r, "  pending");

  /* Every kind of argument in one call, through the three sources. */
  jmethodID mixed = (*env)->GetMethodID(env, valuesClass, "mixed", "(IJDBCSZFLjava/lang/Object;)J");
  /* Each element is set through the union member of its parameter's type, in the order of the
     signature. In the variadic calls the same values need the right C type: 20 is cast to jlong
     because a variadic call does not widen an int to the long the signature promises, and x is a
     reference. */
  jvalue all[9];
  all[0].i = 1;
  all[1].j = 20;
  all[2].d = 300.5;
  all[3].b = -4;
  all[4].c = 50;
  all[5].s = -6;
  all[6].z = JNI_TRUE;
  all[7].f = 7.5f;
  all[8].l = x;
  put(r, "mixed %lld %lld %lld\n",
      (long long)(*env)->CallLongMethod(env, sub, mixed, 1, (jlong)20, 300.5, (jbyte)-4, (jchar)50,
                                        (jshort)-6, JNI_TRUE, 7.5f, x),
      (long long)virtualLong(env, sub, mixed, 1, (jlong)20, 300.5, (jbyte)-4, (jchar)50, (jshort)-6,
                             JNI_TRUE, 7.5f, x),
      (long long)(*env)->CallLongMethodA(env, sub, mixed, all));

  /* Interface and default methods. */
  jclass shape = (*env)->FindClass(env, "JniCalls$Shape");
  jclass subClass = (*env)->GetObjectClass(env, sub);
  jmethodID sides = (*env)->GetMethodID(env, shape, "sides", "()I");
  jmethodID kindOfShape = (*env)->GetMethodID(env, shape, "kind", "()Ljava/lang/String;");
  jmethodID kindOfSub = (*env)->GetMethodID(env, subClass, "kind", "()Ljava/lang/String;");
  /* The ID was looked up in the interface, yet it is used on two objects: the call selects the
     implementation from the receiver's class. */
  put(r, "interface sides: sub %d, values %d\n", (*env)->CallIntMethod(env, sub, sides),
      (*env)->CallIntMethod(env, values, sides));
  /* The line is built by three puts because each text goes through the same buf and must be
     formatted before the next one replaces it. */
  put(r, "default kind: by interface %s",
      text(env, (*env)->CallObjectMethod(env, sub, kindOfShape), buf, 200));
  put(r, ", by class %s", text(env, (*env)->CallObjectMethod(env, sub, kindOfSub), buf, 200));
  /* The non-virtual call names the interface itself as the class, so it runs the interface's own
     default body whatever sub's class declares. */
  put(r, ", non-virtual %s\n",
      text(env, (*env)->CallNonvirtualObjectMethod(env, sub, shape, kindOfShape), buf, 200));
  pending(env, r, "  pending");

  /* Lookups that fail. */
  struct {
    /* Each row breaks one condition of a lookup: an unknown name, another signature, a class
       initializer, a constructor, which is never inherited, or the wrong choice between static and
       instance. */
    jclass cls;
    const char* name;
    const char* sig;
    int isStatic;
  } missing[] = {
      {valuesClass, "nothing", "()V", 0},  {valuesClass, "i", "(J)I", 0},
      {valuesClass, "<clinit>", "()V", 0}, {subClass, "<init>", "(I)V", 0},
      {staticsClass, "i", "(I)I", 0},      {valuesClass, "i", "(I)I", 1},
  };
  /* pending must run inside the loop: a failed lookup leaves an exception, and the next lookup may
     not be made while it is there. */
  for (size_t k = 0; k < sizeof missing / sizeof missing[0]; k++) {
    jmethodID id =
        missing[k].isStatic
            ? (*env)->GetStaticMethodID(env, missing[k].cls, missing[k].name, missing[k].sig)
            : (*env)->GetMethodID(env, missing[k].cls, missing[k].name, missing[k].sig);
    snprintf(buf, sizeof buf, "lookup %s%s%s", missing[k].isStatic ? "static " : "",
             missing[k].name, missing[k].sig);
    put(r, "%s %s\n", buf, id == NULL ? "NULL" : "found");
    pending(env, r, "  pending");
  }
  /* The calls with undefined outcome come last, so the part of the report that precedes them is
     the same for both values of standard. */
  if (!standard) refusedCalls(env, r, values, valuesClass, staticsClass);
  return answer(env, r);
}

/* ---- Narrowing ---------------------------------------------------------------------------- */

/* Sub-word arguments passed wider than their type, as a C caller promotes them: the variadic
 * and V functions read a jint, A the jvalue's own member. The JNI leaves the wider bits open:
 * this VM keeps only the type's bits from every source. */
JNIEXPORT jstring JNICALL Java_JniCalls_narrowing(JNIEnv* env, jclass self, jobject values,
                                                  jobject statics) {
  (void)self;
  Report* r = startReport();
  jclass valuesClass = (*env)->GetObjectClass(env, values);
  jclass staticsClass = (*env)->GetObjectClass(env, statics);
  /* Each value has bits beyond its type. Kept to the type's width, byte 0x1FF leaves 0xFF, which
     is -1, and 0x80 is -128; char 0x1FFFF leaves 65535; short 0x18000 leaves 0x8000, which is
     -32768, and -0x10001 is 0xFFFEFFFF and leaves -1. For boolean, 0x100 has its low byte clear
     and 0x1FF has its lowest bit set. */
  struct {
    const char* type;
    const char* name;
    const char* sig;
    jint passed;
  } cases[] = {
      {"byte", "widenB", "(B)I", 0x1FF},     {"byte", "widenB", "(B)I", 0x80},
      {"char", "widenC", "(C)I", 0x1FFFF},   {"short", "widenS", "(S)I", 0x18000},
      {"short", "widenS", "(S)I", -0x10001}, {"boolean", "widenZ", "(Z)I", 0x100},
      {"boolean", "widenZ", "(Z)I", 0x1FF},
  };
  put(r, "columns: virtual V A, static V A\n");
  for (size_t k = 0; k < sizeof cases / sizeof cases[0]; k++) {
    jmethodID m = (*env)->GetMethodID(env, valuesClass, cases[k].name, cases[k].sig);
    jmethodID sm = (*env)->GetStaticMethodID(env, staticsClass, cases[k].name, cases[k].sig);
    jint passed = cases[k].passed;
    jvalue a[1];
    /* Clearing the 8-byte member first gives every byte of the union a known value before the int
       covers four of them. The A form then reads the narrower member from the same storage: on a
       little-endian machine the byte member of 0x1FF is its lowest byte, 0xFF. */
    a[0].j = 0;
    a[0].i = passed;
    put(r, "%s 0x%x:", cases[k].type, (unsigned)passed);
    /* passed stays a jint in all six calls, so the extra bits really reach the VM; a cast to the
       parameter's type here would remove what is being tested. */
    put(r, " %d", (*env)->CallIntMethod(env, values, m, passed));
    put(r, " %d", virtualInt(env, values, m, passed));
    put(r, " %d", (*env)->CallIntMethodA(env, values, m, a));
    put(r, " %d", (*env)->CallStaticIntMethod(env, staticsClass, sm, passed));
    put(r, " %d", staticInt(env, staticsClass, sm, passed));
    put(r, " %d\n", (*env)->CallStaticIntMethodA(env, staticsClass, sm, a));
    pending(env, r, "  pending");
  }
  return answer(env, r);
}

/* ---- Fields --------------------------------------------------------------------------------- */

JNIEXPORT jstring JNICALL Java_JniCalls_fields(JNIEnv* env, jclass self, jobject fields) {
  (void)self;
  Report* r = startReport();
  char buf[200];
  jclass c = (*env)->GetObjectClass(env, fields);
  /* A field ID is found by name and type together and belongs to the class that declares the
     field. The IDs are fetched once and then serve both the writes and the reads below. */
  jfieldID z = (*env)->GetFieldID(env, c, "z", "Z"), b = (*env)->GetFieldID(env, c, "b", "B");
  jfieldID ch = (*env)->GetFieldID(env, c, "c", "C"), s = (*env)->GetFieldID(env, c, "s", "S");
  jfieldID i = (*env)->GetFieldID(env, c, "i", "I"), j = (*env)->GetFieldID(env, c, "j", "J");
  jfieldID f = (*env)->GetFieldID(env, c, "f", "F"), d = (*env)->GetFieldID(env, c, "d", "D");
  jfieldID l = (*env)->GetFieldID(env, c, "l", "Ljava/lang/Object;");
  jfieldID inherited = (*env)->GetFieldID(env, c, "inherited", "I");
  /* This read comes before any write, so it shows the value that Java left in the field; further
     down the field is set to 12. */
  put(r, "inherited reads %d\n", (*env)->GetIntField(env, fields, inherited));
  (*env)->SetBooleanField(env, fields, z, JNI_TRUE);
  (*env)->SetByteField(env, fields, b, (jbyte)-1);
  (*env)->SetCharField(env, fields, ch, (jchar)0xFFFF);
  (*env)->SetShortField(env, fields, s, (jshort)-2);
  (*env)->SetIntField(env, fields, i, -3);
  (*env)->SetLongField(env, fields, j, -((jlong)1 << 40));
  (*env)->SetFloatField(env, fields, f, 0.5f);
  (*env)->SetDoubleField(env, fields, d, -0.25);
  (*env)->SetObjectField(env, fields, l, (*env)->NewStringUTF(env, "set"));
  (*env)->SetIntField(env, fields, inherited, 12);
  /* The neighbours of the sub-word fields stay as they were. */
  (*env)->SetByteField(env, fields, b, (jbyte)-1);
  /* The values come back through the typed getters and are widened by C for printing. The char set
     to 0xFFFF appears as 65535 because jchar is unsigned, and the byte and the short keep their
     signs as -1 and -2. A write that spilled into a neighbour would change one of these numbers. */
  put(r, "native reads z=%d b=%d c=%d s=%d i=%d j=%lld f=%g d=%g l=%s\n",
      (*env)->GetBooleanField(env, fields, z), (*env)->GetByteField(env, fields, b),
      (*env)->GetCharField(env, fields, ch), (*env)->GetShortField(env, fields, s),
      (*env)->GetIntField(env, fields, i), (long long)(*env)->GetLongField(env, fields, j),
      (double)(*env)->GetFloatField(env, fields, f), (*env)->GetDoubleField(env, fields, d),
      text(env, (*env)->GetObjectField(env, fields, l), buf, sizeof buf));

  /* GetStaticFieldID also searches the superclasses and interfaces of c, so an ID found here can
     belong to a type other than c. Both values are read through c before shadowed is set to 3. */
  jfieldID fromInterface = (*env)->GetStaticFieldID(env, c, "FROM_INTERFACE", "I");
  jfieldID shadowed = (*env)->GetStaticFieldID(env, c, "shadowed", "I");
  put(r, "static lookups: FROM_INTERFACE=%d shadowed=%d\n",
      (*env)->GetStaticIntField(env, c, fromInterface),
      (*env)->GetStaticIntField(env, c, shadowed));
  (*env)->SetStaticIntField(env, c, shadowed, 3);
  (*env)->SetStaticBooleanField(env, c, (*env)->GetStaticFieldID(env, c, "sz", "Z"), JNI_TRUE);
  (*env)->SetStaticByteField(env, c, (*env)->GetStaticFieldID(env, c, "sb", "B"), (jbyte)-128);
  (*env)->SetStaticCharField(env, c, (*env)->GetStaticFieldID(env, c, "sc", "C"), (jchar)0x8000);
  (*env)->SetStaticShortField(env, c, (*env)->GetStaticFieldID(env, c, "ss", "S"), (jshort)-32768);
  (*env)->SetStaticLongField(env, c, (*env)->GetStaticFieldID(env, c, "sj", "J"), (jlong)-5);
  (*env)->SetStaticDoubleField(env, c, (*env)->GetStaticFieldID(env, c, "sd", "D"), 1e300);
  (*env)->SetStaticObjectField(env, c, (*env)->GetStaticFieldID(env, c, "sl", "Ljava/lang/Object;"),
                               (*env)->NewStringUTF(env, "static set"));
  /* The extremes show whether the width and sign survive: -128 and -32768 are the lowest byte and
     short, and 0x8000 must print as 32768, not as a negative number. 1e300 is far outside the
     range of float, so it would not survive a path that narrowed the double. */
  put(r, "native reads statics sz=%d sb=%d sc=%d ss=%d sj=%lld sd=%g\n",
      (*env)->GetStaticBooleanField(env, c, (*env)->GetStaticFieldID(env, c, "sz", "Z")),
      (*env)->GetStaticByteField(env, c, (*env)->GetStaticFieldID(env, c, "sb", "B")),
      (*env)->GetStaticCharField(env, c, (*env)->GetStaticFieldID(env, c, "sc", "C")),
      (*env)->GetStaticShortField(env, c, (*env)->GetStaticFieldID(env, c, "ss", "S")),
      (long long)(*env)->GetStaticLongField(env, c, (*env)->GetStaticFieldID(env, c, "sj", "J")),
      (*env)->GetStaticDoubleField(env, c, (*env)->GetStaticFieldID(env, c, "sd", "D")));

  /* The rows with b, sb and inherited name fields that do exist but ask for another type or for
     the wrong kind, static or instance. The name alone must not be enough for a match. */
  struct {
    const char* name;
    const char* sig;
    int isStatic;
  } missing[] = {
      {"nothing", "I", 0}, {"b", "I", 0}, {"sb", "B", 0}, {"b", "B", 1}, {"inherited", "J", 0},
  };
  for (size_t k = 0; k < sizeof missing / sizeof missing[0]; k++) {
    jfieldID id = missing[k].isStatic
                      ? (*env)->GetStaticFieldID(env, c, missing[k].name, missing[k].sig)
                      : (*env)->GetFieldID(env, c, missing[k].name, missing[k].sig);
    put(r, "lookup %s%s %s %s\n", missing[k].isStatic ? "static " : "", missing[k].name,
        missing[k].sig, id == NULL ? "NULL" : "found");
    pending(env, r, "  pending");
  }
  return answer(env, r);
}

/* ---- Strings -------------------------------------------------------------------------------- */

static void putChars(Report* r, const jchar* chars, jsize length) {
  /* Prints UTF-16 code units, not characters, so a surrogate pair appears as two numbers. A length
     of 0 gives just the line end. */
  for (jsize k = 0; k < length; k++) put(r, " %04x", chars[k]);
  put(r, "\n");
}

/* The string must have at least three chars, because the region calls below start at length - 3.
   Its contents are read through several routes, so that their results can be compared in one
   report. */
static void stringReport(JNIEnv* env, Report* r, jstring s, jboolean standard) {
  jsize length = (*env)->GetStringLength(env, s);
  jsize utfLength = (*env)->GetStringUTFLength(env, s);
  const char* utf = (*env)->GetStringUTFChars(env, s, NULL);
  put(r, "length %d, UTF length %d, UTF bytes", length, utfLength);
  for (jsize k = 0; k < utfLength; k++) put(r, " %02x", (unsigned char)utf[k]);
  /* Reads the byte just after the counted ones. GetStringUTFLength does not count the terminator,
     so the check looks at whether the VM put one there. */
  put(r, "%s\n", utf[utfLength] == 0 ? ", terminated" : ", NOT terminated");
  (*env)->ReleaseStringUTFChars(env, s, utf);
  /* 2 is neither JNI_TRUE nor JNI_FALSE, so a printed 2 means that the VM did not write the flag.
     JNI leaves the choice to copy to the VM, and the flag is therefore printed only when standard
     is false. */
  jboolean isCopy = 2;
  const jchar* chars = (*env)->GetStringChars(env, s, &isCopy);
  put(r, "chars");
  putChars(r, chars, length);
  if (!standard) put(r, "chars copied: %d\n", isCopy);
  (*env)->ReleaseStringChars(env, s, chars);
  /* No other JNI call may be made between this call and the release, so the loop only adds up the
     chars and the sum is printed afterwards. */
  const jchar* critical = (*env)->GetStringCritical(env, s, NULL);
  jint sum = 0;
  for (jsize k = 0; k < length; k++) sum += critical[k];
  (*env)->ReleaseStringCritical(env, s, critical);
  put(r, "critical sum %d\n", sum);
  jchar region[4] = {0, 0, 0, 0};
  (*env)->GetStringRegion(env, s, length - 3, 3, region);
  put(r, "last 3 chars");
  putChars(r, region, 3);
  char utfRegion[32];
  /* The filler marks bytes that were not written. Three chars need at most nine bytes in modified
     UTF-8, well within the 32, and the loop below stops at the first filler byte. It does not stop
     at zero, so a terminator written by the VM is printed as 00. */
  memset(utfRegion, 0x55, sizeof utfRegion);
  (*env)->GetStringUTFRegion(env, s, length - 3, 3, utfRegion);
  put(r, "last 3 as UTF:");
  for (size_t k = 0; k < sizeof utfRegion && utfRegion[k] != 0x55; k++)
    put(r, " %02x", (unsigned char)utfRegion[k]);
  put(r, "\n");
  (*env)->GetStringRegion(env, s, length - 1, 2, region);
  /* The range starts at the last char and asks for two. With a length of 5 it covers 4 and 5, and
     5 is already outside. */
  pending(env, r, "region past the end");
  (*env)->GetStringUTFRegion(env, s, -1, 1, utfRegion);
  pending(env, r, "UTF region before the start");
}

JNIEXPORT jstring JNICALL Java_JniCalls_strings(JNIEnv* env, jclass self, jstring latin,
                                                jstring wide, jboolean standard) {
  (void)self;
  Report* r = startReport();
  stringReport(env, r, latin, standard);
  stringReport(env, r, wide, standard);
  /* NewStringUTF takes no length and stops at the first zero byte, so a zero char inside a string
     has to be given in its two-byte form. */
  static const char* const made[] = {
      "caf\xc3\xa9 \xe2\x82\xac", /* two- and three-byte forms */
      "\xed\xa0\xbd\xed\xb8\x80", /* a surrogate pair, each half in three bytes */
      "nul\xc0\x80inside",        /* the two-byte zero */
  };
  for (size_t k = 0; k < sizeof made / sizeof made[0]; k++) {
    jstring s = (*env)->NewStringUTF(env, made[k]);
    put(r, "NewStringUTF #%zu:", k);
    const jchar* chars = (*env)->GetStringChars(env, s, NULL);
    putChars(r, chars, (*env)->GetStringLength(env, s));
    (*env)->ReleaseStringChars(env, s, chars);
  }
  /* The length is passed explicitly, so the final 0 is a char of the string and not a terminator.
     The string has 4 chars, and its modified UTF-8 length is 1 + 2 + 3 + 2 = 8, since a zero char
     takes two bytes. */
  jchar built[] = {'j', 0xe9, 0x4e2d, 0};
  jstring s = (*env)->NewString(env, built, 4);
  put(r, "NewString length %d, UTF length %d\n", (*env)->GetStringLength(env, s),
      (*env)->GetStringUTFLength(env, s));
  if (!standard) {
    /* The first text is split into two literals because a hex escape takes every hex digit that
       follows, and b is one. Joined, the escape would no longer be a single byte. */
    static const char* const malformed[] = {
        "a\xff"
        "b",
        "\xe4\xb8", "x\x80\xc3"};
    for (size_t k = 0; k < sizeof malformed / sizeof malformed[0]; k++) {
      /* JNI does not define the result for malformed bytes. The lines below read the string's
         chars at once, so this part relies on the VM answering a string here and not NULL. */
      jstring bad = (*env)->NewStringUTF(env, malformed[k]);
      put(r, "malformed #%zu:", k);
      const jchar* chars = (*env)->GetStringChars(env, bad, NULL);
      putChars(r, chars, (*env)->GetStringLength(env, bad));
      (*env)->ReleaseStringChars(env, bad, chars);
      pending(env, r, "  pending");
    }
    /* In place unless the string is a block tree or fills its blocks to the last char. */
    static const jsize lengths[] = {0, 5, 6, 7, 8, 9, 300, 5000};
    /* Holds as many chars as the longest entry of lengths needs. The pattern repeats every 26
       chars, so chars taken from a wrong offset differ unless the offset is off by a multiple of
       26. */
    static jchar many[5000];
    for (size_t k = 0; k < 5000; k++) many[k] = (jchar)('a' + k % 26);
    put(r, "chars copied by length:");
    for (size_t k = 0; k < sizeof lengths / sizeof lengths[0]; k++) {
      jstring s = (*env)->NewString(env, many, lengths[k]);
      jboolean isCopy = 2;
      const jchar* chars = (*env)->GetStringChars(env, s, &isCopy);
      /* The sizes are in bytes, hence the factor. For length 0 nothing is compared and the result
         counts as equal. */
      int same = memcmp(chars, many, (size_t)lengths[k] * sizeof(jchar)) == 0;
      put(r, " %d:%d%s", lengths[k], isCopy, same ? "" : " (wrong chars)");
      (*env)->ReleaseStringChars(env, s, chars);
    }
    put(r, "\n");
    put(r, "NewString of -1 chars %s\n", (*env)->NewString(env, built, -1) ? "made" : "NULL");
    pending(env, r, "  pending");
  }
  return answer(env, r);
}

/* ---- Arrays --------------------------------------------------------------------------------- */

JNIEXPORT jstring JNICALL Java_JniCalls_arrays(JNIEnv* env, jclass self, jbooleanArray flags,
                                               jbyteArray bytes, jintArray ints,
                                               jboolean standard) {
  (void)self;
  Report* r = startReport();
  jboolean z[4];
  jbyte b[4];
  (*env)->GetBooleanArrayRegion(env, flags, 0, 4, z);
  (*env)->GetByteArrayRegion(env, bytes, 0, 4, b);
  /* The regions above copy four elements into local arrays, so both Java arrays must have at least
     four. The numbers printed are those from before the writes below. */
  put(r, "boolean region %d %d %d %d, byte region %d %d %d %d\n", z[0], z[1], z[2], z[3], b[0],
      b[1], b[2], b[3]);
  /* These writes set flags 1 and 2 and byte 3, leaving the other elements as they were. They are
     not read back here; the caller's own arrays carry the change. */
  jboolean setZ[2] = {JNI_TRUE, JNI_TRUE};
  jbyte setB[1] = {100};
  (*env)->SetBooleanArrayRegion(env, flags, 1, 2, setZ);
  (*env)->SetByteArrayRegion(env, bytes, 3, 1, setB);
  pending(env, r, "set regions");

  jsize length = (*env)->GetArrayLength(env, ints);
  jint tail[4];
  (*env)->GetIntArrayRegion(env, ints, length - 4, 4, tail);
  put(r, "int length %d, last four %d %d %d %d\n", length, tail[0], tail[1], tail[2], tail[3]);
  (*env)->GetIntArrayRegion(env, ints, length, 0, tail);
  /* A start equal to the length is allowed as long as the count is 0: the range is empty and tail
     is not touched. The first row of the table below has the same start with a count of 1, which
     is outside. */
  pending(env, r, "start = length, 0 elements");
  /* The ranges lie just outside in different ways. For 2147483647 + 1 the sum wraps to a negative
     number in 32 bits, so a check that only compared start + count with the length would let it
     through. The last row has a valid start but a negative count. */
  struct {
    jsize start, count;
  } outside[] = {{length, 1}, {-1, 1}, {length - 1, 2}, {2147483647, 1}, {0, -1}};
  for (size_t k = 0; k < sizeof outside / sizeof outside[0]; k++) {
    char what[64];
    snprintf(what, sizeof what, "region %d+%d", outside[k].start, outside[k].count);
    (*env)->GetIntArrayRegion(env, ints, outside[k].start, outside[k].count, tail);
    pending(env, r, what);
  }

  jboolean isCopy;
  jint* elements = (*env)->GetIntArrayElements(env, ints, &isCopy);
  elements[0] = -7;
  (*env)->ReleaseIntArrayElements(env, ints, elements, JNI_COMMIT);
  /* JNI_COMMIT copies the elements back without ending the access, so the array already shows -7
     here while elements stays valid for the next write. The release with mode 0 then copies back
     again and gives the buffer up, after which the array holds -7 and -8. */
  jint first;
  (*env)->GetIntArrayRegion(env, ints, 0, 1, &first);
  put(r, "after commit first %d\n", first);
  elements[1] = -8;
  (*env)->ReleaseIntArrayElements(env, ints, elements, 0);
  jint two[2];
  (*env)->GetIntArrayRegion(env, ints, 0, 2, two);
  put(r, "after release %d %d\n", two[0], two[1]);
  /* As with the string, no JNI call may come before the release. The loop only reads, so JNI_ABORT
     is enough: there is nothing to copy back. The sum is a long long because adding many ints can
     exceed 32 bits, and it already includes the -7 and -8 stored above. */
  jint* critical = (*env)->GetPrimitiveArrayCritical(env, ints, NULL);
  long long sum = 0;
  for (jsize k = 0; k < length; k++) sum += critical[k];
  (*env)->ReleasePrimitiveArrayCritical(env, ints, critical, JNI_ABORT);
  put(r, "critical sum %lld\n", sum);

  jclass stringClass = (*env)->FindClass(env, "java/lang/String");
  jobjectArray strings =
      (*env)->NewObjectArray(env, 3, stringClass, (*env)->NewStringUTF(env, "fill"));
  (*env)->SetObjectArrayElement(env, strings, 2, NULL);
  char buf[64];
  /* The three texts share buf in one put. This works because elements 0 and 1 hold the same string
     and element 2 is NULL, for which text returns a literal without using buf. Elements with
     different texts would need a buffer each. */
  put(r, "object array %s %s %s\n",
      text(env, (*env)->GetObjectArrayElement(env, strings, 0), buf, sizeof buf),
      text(env, (*env)->GetObjectArrayElement(env, strings, 1), buf, sizeof buf),
      text(env, (*env)->GetObjectArrayElement(env, strings, 2), buf, sizeof buf));
  (*env)->GetObjectArrayElement(env, strings, 3);
  /* The array has indices 0 to 2, so 3 is the first one outside. The result of the call is
     ignored; what matters is the exception. */
  pending(env, r, "element 3");
  (*env)->SetObjectArrayElement(env, strings, 0, ints);
  /* The array's element type is String, so storing an int[] must be refused by the type check on
     the store, though the index is valid. */
  pending(env, r, "storing an int[]");
  put(r, "new int[-1] %s\n", (*env)->NewIntArray(env, -1) == NULL ? "NULL" : "made");
  pending(env, r, "  pending");
  if (!standard) {
    jobjectArray wrong = (*env)->NewObjectArray(env, 2, stringClass, ints);
    put(r, "String[] filled with an int[] %s\n", wrong == NULL ? "NULL" : "made");
    pending(env, r, "  pending");
  }
  return answer(env, r);
}

/* ---- Reflection ----------------------------------------------------------------------------- */

JNIEXPORT jstring JNICALL Java_JniCalls_reflection(JNIEnv* env, jclass self, jobject twice,
                                                   jobject make, jobject x, jobject point,
                                                   jboolean standard) {
  (void)self;
  Report* r = startReport();
  char buf[200];
  jclass pointClass = (*env)->GetObjectClass(env, point);
  /* A reflected method or constructor yields the same kind of ID as a lookup by name. The IDs are
     used for real calls first and compared with the looked-up ones afterwards. */
  jmethodID twiceId = (*env)->FromReflectedMethod(env, twice);
  jmethodID makeId = (*env)->FromReflectedMethod(env, make);
  jfieldID xId = (*env)->FromReflectedField(env, x);
  put(r, "twice() %d, x %d\n", (*env)->CallIntMethod(env, point, twiceId),
      (*env)->GetIntField(env, point, xId));
  jobject made = (*env)->NewObject(env, pointClass, makeId, 5);
  put(r, "made by the constructor's ID: x %d\n", (*env)->GetIntField(env, made, xId));
  /* The IDs are compared as plain pointers, so 1 means that both routes give the identical ID and
     not merely one that behaves alike. */
  put(r, "IDs as GetMethodID gives them: %d %d, GetFieldID %d\n",
      twiceId == (*env)->GetMethodID(env, pointClass, "twice", "()I"),
      makeId == (*env)->GetMethodID(env, pointClass, "<init>", "(I)V"),
      xId == (*env)->GetFieldID(env, pointClass, "x", "I"));

  jclass objectClass = (*env)->FindClass(env, "java/lang/Object");
  /* Looked up once in Object and called virtually, so this one ID reaches the toString of the
     reflected method, constructor and field alike. */
  jmethodID toString = (*env)->GetMethodID(env, objectClass, "toString", "()Ljava/lang/String;");
  jobject objects[3];
  objects[0] = (*env)->ToReflectedMethod(env, pointClass, twiceId, JNI_FALSE);
  objects[1] = (*env)->ToReflectedMethod(env, pointClass, makeId, JNI_FALSE);
  objects[2] = (*env)->ToReflectedField(env, pointClass, xId, JNI_FALSE);
  for (int k = 0; k < 3; k++)
    put(r, "reflected: %s\n",
        text(env, (*env)->CallObjectMethod(env, objects[k], toString), buf, sizeof buf));
  put(r, "round trip: %d %d\n", (*env)->FromReflectedMethod(env, objects[0]) == twiceId,
      (*env)->FromReflectedField(env, objects[2]) == xId);
  jclass statics = (*env)->FindClass(env, "JniCalls$Statics");
  jmethodID staticI = (*env)->GetStaticMethodID(env, statics, "i", "(I)I");
  /* The last argument must state whether the ID is static, which is why this call passes JNI_TRUE
     where the ones above pass JNI_FALSE. */
  jobject reflectedStatic = (*env)->ToReflectedMethod(env, statics, staticI, JNI_TRUE);
  put(r, "reflected static: %s\n",
      text(env, (*env)->CallObjectMethod(env, reflectedStatic, toString), buf, sizeof buf));
  pending(env, r, "  pending");
  if (!standard) {
    put(r, "FromReflectedMethod(NULL) %s\n",
        (*env)->FromReflectedMethod(env, NULL) == NULL ? "NULL" : "found");
    pending(env, r, "  pending");
    put(r, "ToReflectedField(NULL class) %s\n",
        (*env)->ToReflectedField(env, NULL, xId, JNI_FALSE) == NULL ? "NULL" : "made");
    pending(env, r, "  pending");
  }
  return answer(env, r);
}

/* ---- Direct buffers ------------------------------------------------------------------------- */

/* Asked above 4 GB: the address of a direct buffer is kept whole. */
#define HIGH_ADDRESS ((void*)0x300000000000ULL)
/* One constant serves both mmap and munmap, so the two always agree. It also limits the capacity
   that Java may ask for: beyond 4096 bytes the buffer would reach outside the mapping. */
#define MAPPED_BYTES 4096
/* Set by directBuffer, compared and reused by buffers, and unmapped by releaseDirectBuffer, so
   Java has to call them in that order. */
static void* mapped;

JNIEXPORT jobject JNICALL Java_JniCalls_directBuffer(JNIEnv* env, jclass self, jint capacity) {
  (void)self;
  /* Without MAP_FIXED the address is only a hint and the kernel may choose another. The check
     below therefore looks at the result: an address whose upper 32 bits are zero would not show
     whether the VM keeps them, so it is answered with NULL, as is a failed mapping. */
  mapped =
      mmap(HIGH_ADDRESS, MAPPED_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED || (uintptr_t)mapped >> 32 == 0) return NULL;
  /* Stored in the machine's byte order, so Java reads the same number only if its buffer uses the
     native order. memcpy writes it without an assumption about the type of the memory. */
  uint32_t first = 0xCAFEBABE;
  memcpy(mapped, &first, sizeof first);
  /* The buffer refers to the mapping and does not own it, so the memory must stay mapped for as
     long as Java uses the buffer. */
  return (*env)->NewDirectByteBuffer(env, mapped, capacity);
}

JNIEXPORT jstring JNICALL Java_JniCalls_buffers(JNIEnv* env, jclass self, jobject direct,
                                                jobject heap, jboolean standard) {
  (void)self;
  Report* r = startReport();
  char* address = (*env)->GetDirectBufferAddress(env, direct);
  uint32_t second;
  /* Bytes 4 to 7 follow the int that directBuffer stored. Java must have written them before this
     call, in native order for the number to match, and the capacity must be at least 8. */
  memcpy(&second, address + 4, sizeof second);
  put(r, "direct: address is the mapping %d, capacity %lld, int Java wrote %x\n", address == mapped,
      (long long)(*env)->GetDirectBufferCapacity(env, direct), second);
  /* JNI answers a buffer that is not direct with a NULL address and a capacity of -1, not with an
     exception, and pending checks the latter. */
  put(r, "heap: address %s, capacity %lld\n",
      (*env)->GetDirectBufferAddress(env, heap) == NULL ? "NULL" : "set",
      (long long)(*env)->GetDirectBufferCapacity(env, heap));
  pending(env, r, "  pending");
  if (!standard) {
    jobject string = (*env)->NewStringUTF(env, "not a buffer");
    put(r, "string: address %s, capacity %lld\n",
        (*env)->GetDirectBufferAddress(env, string) == NULL ? "NULL" : "set",
        (long long)(*env)->GetDirectBufferCapacity(env, string));
    /* The second capacity is 2147483648, one more than a Java int can hold, so it shows what
       happens to a jlong that does not fit. The buffers are created over the same mapping but
       their contents are not touched, so the capacity need not match the mapped bytes. */
    jlong capacities[] = {-1, (jlong)1 << 31, 0};
    for (size_t k = 0; k < sizeof capacities / sizeof capacities[0]; k++) {
      jobject made = (*env)->NewDirectByteBuffer(env, mapped, capacities[k]);
      put(r, "capacity %lld: %s\n", (long long)capacities[k], made == NULL ? "NULL" : "made");
      pending(env, r, "  pending");
    }
  }
  return answer(env, r);
}

JNIEXPORT void JNICALL Java_JniCalls_releaseDirectBuffer(JNIEnv* env, jclass self, jobject direct) {
  (void)env, (void)self, (void)direct;
  /* Unmaps what directBuffer mapped, whatever buffer is passed in. Afterwards the Java object
     still holds the old address, so the caller must not read or write through it again. */
  munmap(mapped, MAPPED_BYTES);
}

/* ---- Attached threads ----------------------------------------------------------------------- */

static JavaVM* javaVM;

/* Tries to detach a thread that still has a Java frame below this native, which JNI does not
   permit; the code it gets goes back to Java. javaVM must have been stored by one of the two test
   natives first. */
JNIEXPORT jint JNICALL Java_JniThreads_detachFromJava(JNIEnv* env, jclass self) {
  (void)env, (void)self;
  return (*javaVM)->DetachCurrentThread(javaVM);
}

/* Bundles the values because a new thread receives a single pointer. It lives in the starter's
   frame, which stays in place until pthread_join returns. */
typedef struct {
  Report* r;
  jboolean standard;
} Cycle;

/* Attached, the thread finds JniThreads with no Java frame of its own and calls member. */
static void callBack(JNIEnv* env, Report* r, const char* member) {
  char buf[400];
  /* With no Java caller to take a class loader from, FindClass uses the system class loader here,
     so JniThreads must be visible to that one. */
  jclass threads = (*env)->FindClass(env, "JniThreads");
  jmethodID m = (*env)->GetStaticMethodID(env, threads, member, "()Ljava/lang/String;");
  put(r, "  %s\n", text(env, (*env)->CallStaticObjectMethod(env, threads, m), buf, sizeof buf));
  pending(env, r, "  pending");
}

static void* attachCycle(void* argument) {
  Cycle* cycle = argument;
  Report* r = cycle->r;
  JNIEnv* env = NULL;
  JNIEnv* again = NULL;
  /* On a thread that is not attached, GetEnv gives JNI_EDETACHED, which is -2, and no environment.
     The same call is made after attaching and after detaching, so the report shows the state
     change. */
  put(r, "GetEnv before attaching %d\n", (*javaVM)->GetEnv(javaVM, (void**)&env, JNI_VERSION_1_6));
  JavaVMAttachArgs named = {JNI_VERSION_1_6, "native worker", NULL};
  put(r, "attach %d", (*javaVM)->AttachCurrentThread(javaVM, (void**)&env, &named));
  /* Attaching an attached thread changes nothing and gives the same environment, so one detach
     further down is enough to undo both. */
  put(r, ", again %d", (*javaVM)->AttachCurrentThread(javaVM, (void**)&again, NULL));
  put(r, " same env %d", again == env);
  put(r, ", GetEnv %d", (*javaVM)->GetEnv(javaVM, (void**)&again, JNI_VERSION_1_6));
  put(r, " same env %d\n", again == env);
  callBack(env, r, "onAttachedNamed");
  /* Left pending at the detach: the next attachment does not see it. */
  (*env)->ThrowNew(env, (*env)->FindClass(env, "java/lang/IllegalStateException"), "left");
  put(r, "detach %d", (*javaVM)->DetachCurrentThread(javaVM));
  put(r, ", GetEnv %d\n", (*javaVM)->GetEnv(javaVM, (void**)&again, JNI_VERSION_1_6));

  /* The environment from before the detach is no longer valid, so env is filled anew here. The
     exception check on the next line uses the new one and must find nothing. */
  put(r, "attach as daemon %d", (*javaVM)->AttachCurrentThreadAsDaemon(javaVM, (void**)&env, NULL));
  put(r, ", exception pending %d\n", (*env)->ExceptionCheck(env));
  /* With standard true the thread was attached without a name and a method of its own reports it;
     otherwise the method used for the named thread is called on this one too. */
  callBack(env, r, cycle->standard ? "onAttached" : "onAttachedNamed");
  put(r, "detach %d\n", (*javaVM)->DetachCurrentThread(javaVM));
  if (!cycle->standard) put(r, "detach again %d\n", (*javaVM)->DetachCurrentThread(javaVM));
  return NULL;
}

JNIEXPORT jstring JNICALL Java_JniThreads_attachCycle(JNIEnv* env, jclass self, jboolean standard) {
  (void)self;
  Report* r = startReport();
  (*env)->GetJavaVM(env, &javaVM);
  Cycle cycle = {r, standard};
  pthread_t thread;
  pthread_create(&thread, NULL, attachCycle, &cycle);
  /* The wait makes the worker's lines complete before this thread appends its own, and keeps cycle
     alive while the worker uses it. */
  pthread_join(thread, NULL);
  /* This thread came here from Java, so its Java frames are still on the stack and the detach must
     be refused. env is used right after it to build the answer, which needs the thread to be still
     attached. */
  put(r, "main thread detach %d\n", (*javaVM)->DetachCurrentThread(javaVM));
  return answer(env, r);
}

/* Attached in the given group, the thread enters the lock's monitor and calls holding, which
 * starts a thread that blocks on the monitor and one that joins this thread. The detach then
 * releases the monitor, drops the pending exception and ends the Thread. */
typedef struct {
  Report* r;
  /* Both must be global references: the worker uses them, and a local reference is valid only in
     the thread that received it. */
  jobject lock;
  jobject group;
} Holder;

static void* holdAndDetach(void* argument) {
  Holder* holder = argument;
  Report* r = holder->r;
  JNIEnv* env = NULL;
  JavaVMAttachArgs args = {JNI_VERSION_1_8, "holder", holder->group};
  put(r, "attach %d", (*javaVM)->AttachCurrentThread(javaVM, (void**)&env, &args));
  /* There is no matching MonitorExit in this function; the detach at the end has to release the
     monitor. If it did not, a thread blocked on the lock would wait forever. */
  put(r, ", monitor enter %d\n", (*env)->MonitorEnter(env, holder->lock));
  char buf[400];
  jclass threads = (*env)->FindClass(env, "JniThreads");
  jmethodID holding =
      (*env)->GetStaticMethodID(env, threads, "holding", "(Ljava/lang/Object;)Ljava/lang/String;");
  /* Called while this thread owns the monitor, so the Java side can start its threads and see one
     of them blocked. The text it returns has to be printed before the detach, which ends the local
     reference. */
  jobject seen = (*env)->CallStaticObjectMethod(env, threads, holding, holder->lock);
  put(r, "  %s\n", text(env, seen, buf, sizeof buf));
  pending(env, r, "  pending");
  (*env)->ThrowNew(env, (*env)->FindClass(env, "java/lang/IllegalStateException"), "left");
  put(r, "detach holding the monitor %d\n", (*javaVM)->DetachCurrentThread(javaVM));
  return NULL;
}

JNIEXPORT jstring JNICALL Java_JniThreads_holdAndDetach(JNIEnv* env, jclass self, jobject lock,
                                                        jobject group) {
  (void)self;
  Report* r = startReport();
  (*env)->GetJavaVM(env, &javaVM);
  Holder holder = {r, (*env)->NewGlobalRef(env, lock), (*env)->NewGlobalRef(env, group)};
  pthread_t thread;
  pthread_create(&thread, NULL, holdAndDetach, &holder);
  /* The global references may be deleted only after the worker has ended, since it uses the lock
     and the group until then. */
  pthread_join(thread, NULL);
  (*env)->DeleteGlobalRef(env, holder.lock);
  (*env)->DeleteGlobalRef(env, holder.group);
  return answer(env, r);
}

/* ---- Misuse that checked mode stops --------------------------------------------------------- */

JNIEXPORT void JNICALL Java_JniChecked_misuse(JNIEnv* env, jclass self, jstring how,
                                              jobject argument) {
  char buf[64];
  /* The name is converted before any misuse, so text still runs with nothing pending. A name that
     matches neither case, or NULL, makes the native return without doing anything. */
  const char* name = text(env, how, buf, sizeof buf);
  /* The first case asks for the length of whatever object Java passed, which is a misuse when it
     is not an array. The second throws and then calls FindClass, which JNI does not allow while an
     exception is pending. Nothing is cleared here, so if the VM goes on, the exception is thrown
     in Java when the native returns. */
  if (strcmp(name, "non-array") == 0) {
    (*env)->GetArrayLength(env, argument);
  } else if (strcmp(name, "pending") == 0) {
    (*env)->ThrowNew(env, self, "left pending");
    (*env)->FindClass(env, "java/lang/Object");
  }
}
