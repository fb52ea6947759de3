// Natives called from bytecode, each often enough that its call sites are warm: results and
// arguments of every type, VM natives of the class library, exceptions that natives throw or
// leave pending (caught in the calling frame and above), natives that block and are interrupted
// or stopped, natives that call back into Java and into themselves, and natives that make many
// JNI local references.
public class NativeCalls {
  static final int ROUNDS = 200;

  static native boolean flip(boolean z);

  static native byte negByte(byte b);

  static native char nextChar(char c);

  static native short negShort(short s);

  static native int mix(int i, long j, float f, double d, byte b, char c, short s, boolean z);

  static native long twice(long j);

  static native float halfF(float f);

  static native double halfD(double d);

  static native Object same(Object o);

  static native void store(int[] a, int i, int v);

  native int plus(int x);

  static native int callBack(int depth);

  static native int throwFromCallback();

  static native void throwNew(String message);

  static native String manyLocals(int n);

  static native void unbound();

  int base = 40;

  static int down(int depth) {
    return depth == 0 ? 0 : callBack(depth - 1) + 1;
  }

  static void boom() {
    throw new ArithmeticException("from a callback");
  }

  static void results() {
    long sum = 0;
    int[] array = new int[4];
    NativeCalls self = new NativeCalls();
    Object marker = new Object();
    for (int i = 0; i < ROUNDS; i++) {
      sum += flip(i % 2 == 0) ? 1 : 0;
      sum += negByte((byte) -128) + negByte((byte) i);
      sum += nextChar('\uffff') + nextChar((char) i);
      sum += negShort((short) -32768) + negShort((short) i);
      sum += mix(i, 3L << 32, 2.5f, -1.5, (byte) -1, '\uffff', (short) -2, true);
      sum += twice(1L << 40) + twice(-i);
      sum += (long) (halfF(-0.0f) == 0 ? 1 : 0) + (long) halfF(1e30f) / (1L << 40);
      sum += Double.doubleToRawLongBits(halfD(Double.MIN_VALUE)) + (long) halfD(i);
      sum += same(marker) == marker ? 1 : 0;
      sum += same(null) == null ? 1 : 0;
      store(array, i & 3, i);
      sum += self.plus(i);
    }
    System.out.println("results: " + sum + " " + array[3]);
    System.out.println("byte " + negByte((byte) -128) + ", char " + (int) nextChar('\uffff')
        + ", short " + negShort((short) -32768) + ", float " + halfF(-0.0f) + " "
        + halfF(Float.MAX_VALUE) + ", double " + halfD(Double.MIN_VALUE) + " " + halfD(-1e300));
  }

  // Natives of the class library that the VM implements.
  static void vmNatives() throws Exception {
    long sum = 0;
    Object o = new Object();
    String interned = new String("native calls").intern();
    int[] from = {1, 2, 3, 4, 5};
    int[] to = new int[5];
    for (int i = 0; i < ROUNDS; i++) {
      sum += o.getClass() == Object.class ? 1 : 0;
      sum += System.identityHashCode(o) == o.hashCode() ? 1 : 0;
      sum += Thread.currentThread().getName().length();
      sum += new String("native calls").intern() == interned ? 1 : 0;
      sum += "native calls" == interned ? 1 : 0;
      synchronized (o) {
        sum += Thread.holdsLock(o) ? 1 : 0;
      }
      sum += Thread.holdsLock(o) ? 100 : 0;
      System.arraycopy(from, i % 3, to, 0, 2);
      sum += to[0] + to[1];
      sum += int[].class.getComponentType() == int.class ? 1 : 0;
      sum += Integer.class.isInstance(i) ? 1 : 0;
      sum += (long) (StrictMath.cos(0.0) + StrictMath.log(1.0));
      sum += ((int[]) java.lang.reflect.Array.newInstance(int.class, i % 4)).length;
      sum += Float.floatToIntBits(Float.NaN) + Double.doubleToLongBits(-0.0) >>> 60;
    }
    System.out.println("VM natives: " + sum);
  }

  static String name(Throwable t) {
    return t.getClass().getName();
  }

  // What natives throw is caught in the calling frame, which goes on, and above it.
  static void exceptions() {
    int[] ints = new int[4];
    Object[] strings = new String[4];
    int caught = 0;
    String seen = "";
    for (int i = 0; i < ROUNDS; i++) {
      try {
        System.arraycopy(ints, 0, ints, i % 2 == 0 ? 2 : 3, 2);
      } catch (IndexOutOfBoundsException e) {
        caught++;
        if (i == 1) seen += name(e) + ", ";
      }
      try {
        System.arraycopy(new Object[] {1}, 0, strings, 0, 1);
      } catch (ArrayStoreException e) {
        caught++;
        if (i == 0) seen += name(e) + ", ";
      }
      try {
        System.arraycopy(null, 0, ints, 0, 1);
      } catch (NullPointerException e) {
        caught++;
        if (i == 0) {
          StackTraceElement[] trace = e.getStackTrace();
          int at = trace[0].isNativeMethod() ? 1 : 0;
          seen += name(e) + " in " + trace[at].getMethodName() + ", ";
        }
      }
      try {
        throwNew("round " + i);
      } catch (IllegalStateException e) {
        caught++;
        if (i == 0) seen += name(e) + " " + e.getMessage() + ", ";
      }
      try {
        caught += throwFromCallback();
      } catch (ArithmeticException e) {
        caught++;
        if (i == 0) seen += name(e) + " " + e.getMessage() + ", ";
      }
      try {
        unbound();
      } catch (UnsatisfiedLinkError e) {
        caught++;
        if (i == 0) seen += name(e);
      }
    }
    System.out.println("caught " + caught + ": " + seen);
    try {
      viaFrames(5);
    } catch (IllegalStateException e) {
      System.out.println("above the native's caller: " + e.getMessage());
    }
  }

  static int viaFrames(int depth) {
    if (depth == 0) throwNew("five frames down");
    return depth == 0 ? 0 : viaFrames(depth - 1) + 1;
  }

  static void callbacks() {
    long sum = 0;
    // Each level takes native stack, some 16 KB in the sanitizer build: the test gives main 1 MB.
    for (int i = 0; i < ROUNDS; i++) sum += callBack(i % 6);
    System.out.println("callbacks: " + sum + ", deep " + callBack(20));
    int length = 0;
    for (int i = 0; i < ROUNDS / 4; i++) length += manyLocals(300).length();
    System.out.println("local references: " + length);
  }

  // Natives that block: sleep and wait, woken by time, by notify and by interrupts; a stop that
  // arrives during a sleep is thrown as the native returns.
  static void blocking() throws Exception {
    final Object lock = new Object();
    for (int i = 0; i < 20; i++) Thread.sleep(0, 1000);
    synchronized (lock) {
      for (int i = 0; i < 5; i++) lock.wait(1);
    }
    final int[] woken = new int[1];
    Thread waiter =
        new Thread(() -> {
          synchronized (lock) {
            for (int i = 0; i < 10; i++) {
              try {
                lock.wait();
                woken[0]++;
              } catch (InterruptedException e) {
                woken[0] += 1000;
              }
            }
          }
        });
    waiter.start();
    // Each wake-up waits until the waiter counted the last one and waits again.
    for (int i = 0; i < 10; i++) {
      while (true) {
        synchronized (lock) {
          if (woken[0] == i && waiter.getState() == Thread.State.WAITING) {
            if (i == 9) waiter.interrupt();
            else lock.notify();
            break;
          }
        }
        Thread.sleep(1);
      }
    }
    waiter.join();
    System.out.println("woken: " + woken[0]);
    Thread sleeper =
        new Thread(() -> {
          try {
            while (true) Thread.sleep(1);
          } catch (InterruptedException e) {
            System.out.println("sleep interrupted");
          }
        });
    sleeper.start();
    Thread.sleep(5);
    sleeper.interrupt();
    sleeper.join();
    final boolean[] stopped = new boolean[1];
    Thread stopping =
        new Thread(() -> {
          try {
            while (true) Thread.sleep(1);
          } catch (ThreadDeath e) {
            stopped[0] = true;
          } catch (InterruptedException e) {
            System.out.println("unexpected interrupt");
          }
        });
    stopping.start();
    Thread.sleep(5);
    stopping.stop();
    stopping.join();
    System.out.println("stopped in a sleep: " + stopped[0]);
  }

  public static void main(String[] args) throws Exception {
    System.loadLibrary("nativecalls");
    results();
    vmNatives();
    exceptions();
    callbacks();
    blocking();
  }
}
