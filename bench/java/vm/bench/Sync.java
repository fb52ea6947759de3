package bench;

import java.util.Hashtable;
import java.util.Vector;

// Synchronized code and exceptions: synchronized instance and static methods called in loops,
// the class library's synchronized collections and StringBuffer, methods with handlers, and
// exceptions thrown a few frames deep and caught, run n times.
final class Sync {
  private int count;
  private static long total;

  synchronized void add(int v) {
    count += v;
  }

  synchronized int get() {
    return count;
  }

  static synchronized void addTotal(long v) {
    total += v;
  }

  // A method with a handler that is entered often and rarely takes it.
  static int parse(int v) {
    try {
      return check(v);
    } catch (IllegalArgumentException e) {
      return -1;
    }
  }

  static int check(int v) {
    if (v % 97 == 0) throw new IllegalArgumentException();
    return v & 7;
  }

  // Throws through depth synchronized frames.
  synchronized int deep(int depth) {
    if (depth == 0) throw new IllegalStateException();
    return deep(depth - 1) + 1;
  }

  static int run(int n) {
    int sum = 0;
    for (int round = 0; round < n; round++) {
      Sync s = new Sync();
      for (int i = 0; i < 2000; i++) {
        s.add(i & 15);
        addTotal(i);
        sum += parse(i);
      }
      sum += s.get();
      Vector<Integer> v = new Vector<>();
      Hashtable<Integer, Integer> h = new Hashtable<>();
      StringBuffer b = new StringBuffer();
      for (int i = 0; i < 300; i++) {
        v.addElement(i);
        h.put(i & 63, i);
        b.append(i % 10);
      }
      for (int i = 0; i < v.size(); i++) sum += v.elementAt(i);
      sum += h.get(7) + b.length();
      for (int i = 0; i < 20; i++) {
        try {
          sum += s.deep(8);
        } catch (IllegalStateException e) {
          sum += 3;
        }
      }
    }
    return sum + (int) total;
  }
}
