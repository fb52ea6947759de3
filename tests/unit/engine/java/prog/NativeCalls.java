package prog;

// Natives found in the test library native_calls (tests/unit/jni/native): every argument and
// result type, a static native's class and an instance native's receiver, an overload bound by
// its long name, a native exported by its long name only, and one no library defines. Each
// static method without arguments calls some of them and answers what they gave back.
final class NativeCalls {
  static native boolean not(boolean z);

  static native byte negate(byte b);

  static native char next(char c);

  static native short negate(short s);

  static native int add(int a, int b);

  static native long add(long a, long b);

  static native float half(float f);

  static native double sum(int i, long j, float f, double d, byte b, char c, short s, boolean z);

  static native Object same(Object o);

  static native Class<?> classArgument();

  native NativeCalls receiver();

  static native int longNameOnly(int a);

  // Results whose upper bits the VM sets: 0xFF as a byte, 0xFFFF as a short and as a char.
  static native byte byteFF();

  static native short shortFFFF();

  static native char charFFFF();

  static native void missing();

  // Throws t through JNI Throw.
  static native void rethrow(Throwable t);

  // Makes count local references to o and answers the last one.
  static native Object manyRefs(Object o, int count);

  static int booleans() {
    return (not(true) ? 1 : 0) + (not(false) ? 2 : 0);
  }

  static int bytes() {
    return negate((byte) 5);
  }

  static int chars() {
    return next('a');
  }

  static int shorts() {
    return negate((short) 300);
  }

  static int ints() {
    return add(40, 2);
  }

  static long longs() {
    return add(1L << 40, -5L);
  }

  static int floats() {
    return (int) (half(3.0f) * 10);
  }

  static long doubles() {
    return (long) (sum(1, 2L, 3.5f, 4.25, (byte) -1, 'A', (short) -2, true) * 100);
  }

  static int references() {
    Object o = new Object();
    return (same(o) == o ? 1 : 0) + (same(null) == null ? 2 : 0);
  }

  static int classAndReceiver() {
    NativeCalls n = new NativeCalls();
    return (classArgument() == NativeCalls.class ? 1 : 0) + (n.receiver() == n ? 2 : 0);
  }

  static int longName() {
    return longNameOnly(7);
  }

  static int narrowResults() {
    return (byteFF() == -1 ? 1 : 0) + (shortFFFF() == -1 ? 2 : 0) + (charFFFF() == 65535 ? 4 : 0);
  }

  static int thrown() {
    try {
      rethrow(new IllegalStateException("from native"));
      return 0;
    } catch (IllegalStateException e) {
      return e.getMessage() == "from native" ? 1 : 2;
    }
  }

  static int localReferences() {
    Object o = new Object();
    return manyRefs(o, 100) == o ? 1 : 0;
  }

  // How many of three calls of an unbound native raised UnsatisfiedLinkError.
  static int unbound() {
    int raised = 0;
    for (int i = 0; i < 3; i++) {
      try {
        missing();
      } catch (UnsatisfiedLinkError e) {
        raised++;
      }
    }
    return raised;
  }

  // Natives whose JNI names (272 bytes) pass the VM's 256-byte name buffer: the library exports
  // the first under its whole name, the second only under the first 255 bytes of its name, which
  // names another function. Declared last: the module table binds by method positions.
  static native int longJniNamexxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx();

  static native int cutJniNameyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy();

  static int veryLongName() {
    return longJniNamexxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx();
  }

  static int cutLongName() {
    return cutJniNameyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy();
  }

  // The library reads the char as the whole 32-bit register, as a native compiled to rely on
  // the caller's extension of narrow arguments does: unsigned, 0xFFFF is 65535.
  static native int charBits(char c);

  static int charArgumentBits() {
    return charBits((char) 0xFFFF);
  }
}
