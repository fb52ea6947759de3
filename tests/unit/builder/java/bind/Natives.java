package bind;

// Natives bound statically to the test library (binding_natives.c), and the Java code that
// calls them through the interpreter.
public class Natives {
  static native int add(int a, int b);

  static native long add(long a, long b);

  static native double mix(long l, double d, float f, int i);

  static native float third(float f);

  native Natives self(int unused);

  static native Object pick(Object a, Object b, boolean second);

  static native Class<?> declaringClass();

  static native boolean truth(int bits);

  static native byte minusOne();

  static native short minusOneShort();

  static native char maxChar();

  static native long highAndLow();

  static native Object manyLocals(Object keep, int count);

  static native int fail(RuntimeException e);

  static native String failWithResult(RuntimeException e);

  static native void missing(int x);

  static int callAdd(int a) {
    return add(a, a) + (int) add((long) a << 32, (long) a);
  }

  static int callMix() {
    return mix(0x100000000L, 2.5, 0.5f, 3) == 5.25 ? 1 : 0;
  }

  static int callSelf() {
    Natives n = new Natives();
    return n.self(5) == n ? 1 : 0;
  }

  // 1 when every pick is right, null arguments included.
  static int callPick() {
    Object a = "a";
    Object b = new Object();
    boolean ok = pick(a, b, false) == a && pick(a, b, true) == b && pick(null, b, false) == null;
    return ok && pick(a, null, true) == null ? 1 : 0;
  }

  static int callDeclaringClass() {
    return declaringClass() == Natives.class ? 1 : 0;
  }

  // The narrow results, each checked as the interpreter sees it.
  static int callNarrow() {
    int r = 0;
    if (truth(0x100) == false) r |= 1;
    if (truth(0x301) == true) r |= 2;
    if (minusOne() == -1) r |= 4;
    if (minusOneShort() == -1) r |= 8;
    if (maxChar() == 65535) r |= 16;
    if (highAndLow() == 0x100000002L) r |= 32;
    if (third(1.5f) == 0.5f) r |= 64;
    return r;
  }

  static int callManyLocals(int count) {
    Object keep = new Object();
    return manyLocals(keep, count) == keep ? 1 : 0;
  }

  static int catchFail() {
    IllegalStateException e = new IllegalStateException("thrown by the native");
    try {
      fail(e);
      return 0;
    } catch (IllegalStateException caught) {
      return caught == e ? 1 : 2;
    }
  }

  static int catchFailWithResult() {
    try {
      failWithResult(new IllegalStateException("result dropped"));
      return 0;
    } catch (IllegalStateException caught) {
      return 1;
    }
  }

  static void callFail() {
    fail(new IllegalStateException("uncaught"));
  }

  static void callMissing() {
    missing(7);
  }
}
