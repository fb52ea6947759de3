package prog;

// Output of the engine's test programs. The natives are bound by the test to adapters of its
// own: floats and doubles print their bits in hex (NaN as "NaN"), classes their internal names.
final class Out {
  static native void print(String s);

  static native void print(int v);

  static native void print(long v);

  static native void print(float v);

  static native void print(double v);

  static native void print(boolean v);

  static native void print(char v);

  // The internal name of the object's class, "null" for null.
  static native void printClass(Object o);

  static native void println();

  // 1 when the current thread owns the object's monitor.
  static native boolean holds(Object o);

  // Returns with an IllegalArgumentException pending, as a native that fails does.
  static native void raise(String message);

  // Calls twice(v) from native code, and answers its result.
  static native int callBack(int v);

  // Sets the current thread's no-heap flag, as the real-time classes' native does.
  static native void noHeap(boolean on);

  static int twice(int v) {
    line("twice", v);
    return 2 * v;
  }

  static void line(String label) {
    print(label);
    println();
  }

  static void line(String label, int v) {
    print(label);
    print(' ');
    print(v);
    println();
  }

  static void line(String label, long v) {
    print(label);
    print(' ');
    print(v);
    println();
  }

  static void line(String label, boolean v) {
    print(label);
    print(' ');
    print(v);
    println();
  }

  static void line(String label, String v) {
    print(label);
    print(' ');
    print(v);
    println();
  }

  // The class and message of a caught throwable.
  static void caught(String label, Throwable t) {
    print(label);
    print(" caught ");
    printClass(t);
    print(": ");
    print(t.getMessage());
    println();
  }
}
