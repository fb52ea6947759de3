// Synchronized methods entered and left by calls, each run often enough that its calls are
// served from warm call sites: results of each type returned at depth, exceptions thrown at depth
// and caught inside or above, nested monitors of two objects, methods with handlers, and the
// monitor given back on every way out (checked with holdsLock and by another thread that takes
// it), also when a stop arrives while a thread is inside a synchronized method. Synchronized
// blocks the same way: nested past the lock word, left by exceptions, on null, and contended.
public class SynchronizedCalls {
  interface Counter {
    int at(int depth);
  }

  static class Plain implements Counter {
    public int at(int depth) {
      return depth == 0 ? 0 : at(depth - 1) + 1;
    }
  }

  static class Locked extends Plain {
    @Override
    public synchronized int at(int depth) {
      if (!Thread.holdsLock(this)) return -1000;
      return depth == 0 ? 100 : at(depth - 1) + 1;
    }
  }

  int count;

  synchronized int intAt(int depth) {
    if (depth == 0) return Thread.holdsLock(this) ? 1 : -1000;
    return intAt(depth - 1) + 1;
  }

  synchronized long longAt(int depth) {
    return depth == 0 ? 1L << 40 : longAt(depth - 1) + 1;
  }

  synchronized double doubleAt(int depth) {
    return depth == 0 ? 0.5 : doubleAt(depth - 1) * 2;
  }

  synchronized Object refAt(int depth) {
    return depth == 0 ? this : refAt(depth - 1);
  }

  synchronized void voidAt(int depth) {
    count++;
    if (depth > 0) voidAt(depth - 1);
  }

  static synchronized int staticAt(int depth) {
    if (depth == 0) return Thread.holdsLock(SynchronizedCalls.class) ? 1 : -1000;
    return staticAt(depth - 1) + 1;
  }

  synchronized int throwAt(int depth) {
    if (depth == 0) throw new IllegalStateException("thrown at 0");
    return throwAt(depth - 1) + 1;
  }

  // A handler of this synchronized frame takes what deeper synchronized frames threw.
  synchronized int catchAt(int depth) {
    try {
      return throwAt(depth);
    } catch (IllegalStateException e) {
      return Thread.holdsLock(this) ? -depth : -1000;
    }
  }

  synchronized int finallyAt(int depth) {
    try {
      if (depth == 0) throw new ArithmeticException("thrown at 0");
      return finallyAt(depth - 1);
    } finally {
      count++;
    }
  }

  // Holds this and other's monitors while other's synchronized method runs.
  synchronized int nested(SynchronizedCalls other, boolean fail) {
    return other.inner(this, fail);
  }

  synchronized int inner(SynchronizedCalls outer, boolean fail) {
    boolean both = Thread.holdsLock(this) && Thread.holdsLock(outer);
    if (fail) throw new IllegalArgumentException("inner");
    return both ? 1 : -1000;
  }

  // Whether another thread can take o's monitor now, and this thread no longer holds it.
  static boolean released(Object o) throws InterruptedException {
    if (Thread.holdsLock(o)) return false;
    final boolean[] taken = new boolean[1];
    Thread t =
        new Thread(
            () -> {
              synchronized (o) {
                taken[0] = true;
              }
            });
    t.start();
    t.join(5000);
    return taken[0];
  }

  static final int ROUNDS = 50;

  static void report(String name, Object result, Object monitor) throws InterruptedException {
    System.out.println(name + ": " + result + ", released " + released(monitor));
  }

  public static void main(String[] args) throws Exception {
    SynchronizedCalls a = new SynchronizedCalls(), b = new SynchronizedCalls();
    long sum = 0;
    for (int i = 0; i < ROUNDS; i++) sum += a.intAt(10);
    report("int", sum, a);
    sum = 0;
    for (int i = 0; i < ROUNDS; i++) sum += a.longAt(10);
    report("long", sum, a);
    double d = 0;
    for (int i = 0; i < ROUNDS; i++) d += a.doubleAt(10);
    report("double", d, a);
    boolean same = true;
    for (int i = 0; i < ROUNDS; i++) same &= a.refAt(10) == a;
    report("reference", same, a);
    for (int i = 0; i < ROUNDS; i++) a.voidAt(10);
    report("void", a.count, a);
    sum = 0;
    for (int i = 0; i < ROUNDS; i++) sum += staticAt(10);
    report("static", sum, SynchronizedCalls.class);

    int caught = 0;
    String message = null;
    for (int i = 0; i < ROUNDS; i++) {
      try {
        a.throwAt(8);
      } catch (IllegalStateException e) {
        caught++;
        message = e.getMessage();
      }
    }
    report("thrown at depth 8, caught above", caught + " " + message, a);
    sum = 0;
    for (int i = 0; i < ROUNDS; i++) sum += a.catchAt(6);
    report("thrown at depth 6, caught inside", sum, a);
    a.count = 0;
    caught = 0;
    for (int i = 0; i < ROUNDS; i++) {
      try {
        a.finallyAt(5);
      } catch (ArithmeticException e) {
        caught++;
      }
    }
    report("finally at every depth", caught + " " + a.count, a);

    sum = 0;
    caught = 0;
    for (int i = 0; i < ROUNDS; i++) {
      sum += a.nested(b, false);
      try {
        a.nested(b, true);
      } catch (IllegalArgumentException e) {
        caught++;
      }
    }
    report("nested monitors", sum + " " + caught, a);
    System.out.println("nested monitors, inner released " + released(b));

    // One call site, receivers with and without synchronized overrides.
    Counter[] receivers = {new Plain(), new Locked(), new Plain() {}, new Locked() {}};
    sum = 0;
    for (int i = 0; i < ROUNDS; i++) for (Counter c : receivers) sum += c.at(4);
    boolean all = true;
    for (Counter c : receivers) all &= released(c);
    System.out.println("interface site: " + sum + ", released " + all);

    // Deeper than the lock word counts: the levels past it are kept in the thread record.
    report("nested past the lock word", a.intAt(300), a);
    contended();
    blocks(a, b);

    stopInside();
  }

  int blockAt(int depth) {
    synchronized (this) {
      if (depth == 0) return Thread.holdsLock(this) ? 1 : -1000;
      return blockAt(depth - 1) + 1;
    }
  }

  int throwInBlocks(Object other, int depth) {
    synchronized (this) {
      synchronized (other) {
        if (depth == 0) throw new IllegalStateException("thrown in blocks");
        return throwInBlocks(other, depth - 1);
      }
    }
  }

  static void blocks(SynchronizedCalls a, SynchronizedCalls b) throws InterruptedException {
    long sum = 0;
    for (int i = 0; i < ROUNDS; i++) sum += a.blockAt(10);
    report("blocks", sum, a);
    report("blocks past the lock word", a.blockAt(300), a);
    int caught = 0;
    for (int i = 0; i < ROUNDS; i++) {
      try {
        a.throwInBlocks(b, 4);
      } catch (IllegalStateException e) {
        caught++;
      }
    }
    report("thrown in nested blocks", caught, a);
    System.out.println("thrown in nested blocks, inner released " + released(b));
    Object none = ROUNDS > 0 ? null : a;
    try {
      synchronized (none) {
        System.out.println("entered null");
      }
    } catch (NullPointerException e) {
      System.out.println("block on null: NullPointerException");
    }
    contendedBlock();
  }

  // A thread enters a block of lock in a loop while this one holds lock until it waits.
  static void contendedBlock() throws InterruptedException {
    Object lock = new Object();
    final long[] entered = new long[1];
    stopCalling = false;
    calls = 0;
    Thread t =
        new Thread(
            () -> {
              while (!stopCalling) {
                synchronized (lock) {
                  entered[0]++;
                }
                calls++;
              }
            });
    t.start();
    while (calls < 1000) Thread.yield();
    synchronized (lock) {
      while (t.getState() != Thread.State.BLOCKED) Thread.sleep(1);
    }
    while (calls < 2000) Thread.yield();
    stopCalling = true;
    t.join();
    report("contended block", entered[0] == calls, lock);
  }

  // Returns once t waits to enter this monitor: the return hands it over.
  synchronized void holdUntilBlocked(Thread t) throws InterruptedException {
    while (t.getState() != Thread.State.BLOCKED) Thread.sleep(1);
  }

  static volatile boolean stopCalling;
  static volatile int calls;

  // A warm call site whose call waits for the monitor another thread holds, which that thread's
  // return gives to it.
  static void contended() throws InterruptedException {
    SynchronizedCalls c = new SynchronizedCalls();
    final long[] sum = new long[1];
    Thread caller =
        new Thread(
            () -> {
              while (!stopCalling) {
                sum[0] += c.intAt(2);
                calls++;
              }
            });
    caller.start();
    while (calls < 1000) Thread.yield();
    c.holdUntilBlocked(caller);
    while (calls < 2000) Thread.yield();
    stopCalling = true;
    caller.join();
    report("contended calls", sum[0] == 3L * calls, c);
  }

  static volatile boolean inside;

  synchronized void spin() {
    inside = true;
    for (; ; ) {
      count++;
      Thread.yield();
    }
  }

  // A stop arriving inside a synchronized method unwinds it and gives its monitor back.
  @SuppressWarnings("deprecation")
  static void stopInside() throws Exception {
    SynchronizedCalls target = new SynchronizedCalls();
    final String[] seen = new String[1];
    Thread t =
        new Thread(
            () -> {
              try {
                target.spin();
              } catch (ThreadDeath death) {
                seen[0] = "ThreadDeath, holds " + Thread.holdsLock(target);
              }
            });
    t.start();
    while (!inside) Thread.sleep(1);
    t.stop();
    t.join(5000);
    System.out.println("stop inside: " + seen[0] + ", released " + released(target));
  }
}
