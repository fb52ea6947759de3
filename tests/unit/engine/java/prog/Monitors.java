package prog;

// Monitors: synchronized methods and blocks, nesting, release on every way out, the nest
// limit, and monitorenter on null.
final class Monitors {
  static int counter;
  final Object lock = new Object();
  int value;

  synchronized int add(int n) {
    value += n;
    return value;
  }

  static synchronized int bump() {
    return ++counter;
  }

  synchronized int nested(int depth) {
    if (depth == 0) return Out.holds(this) ? 1 : 0;
    synchronized (lock) {
      return nested(depth - 1) + 1;
    }
  }

  synchronized void fail() {
    throw new IllegalStateException("inside");
  }

  static int enterDeep(Object o, int depth) {
    synchronized (o) {
      return depth == 0 ? 0 : enterDeep(o, depth - 1) + 1;
    }
  }

  static int main() {
    Monitors m = new Monitors();
    Out.line("add", m.add(5) + m.add(7));
    Out.line("bump", bump() + bump());
    Out.line("holds before", Out.holds(m));
    Out.line("nested", m.nested(10));
    Out.line("holds after", Out.holds(m) || Out.holds(m.lock));
    try {
      m.fail();
    } catch (IllegalStateException e) {
      Out.caught("fail", e);
    }
    Out.line("released", Out.holds(m));
    try {
      synchronized (m.lock) {
        synchronized (m) {
          Out.line("both", Out.holds(m) && Out.holds(m.lock));
          int[] a = new int[1];
          a[2] = 1;
        }
      }
    } catch (ArrayIndexOutOfBoundsException e) {
      Out.caught("blocks", e);
    }
    Out.line("released", Out.holds(m) || Out.holds(m.lock));
    Object o = new Object();
    Out.line("deep 254", enterDeep(o, 254));
    Out.line("deep 255", enterDeep(o, 255));
    Out.line("released", Out.holds(o));
    Object none = null;
    try {
      synchronized (none) {
        Out.line("not reached");
      }
    } catch (NullPointerException e) {
      Out.caught("null", e);
    }
    return 0;
  }
}
