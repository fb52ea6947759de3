package prog;

// Deep recursion: thousands of frames, then a StackOverflowError that is caught, and the
// same recursion working again afterwards.
final class Recursion {
  static int depth;

  static int down(int n) {
    return n == 0 ? 0 : down(n - 1) + 1;
  }

  static void endless(int n) {
    depth = n;
    endless(n + 1);
  }

  static long endlessWide(long a, double b, long c) {
    depth++;
    return endlessWide(a + 1, b, c) + 1;
  }

  // The message tells the stack sizes, which differ between VMs: only its presence is shown.
  static void overflowed(String label, Throwable e) {
    Out.print(label);
    Out.print(' ');
    Out.printClass(e);
    Out.println();
  }

  static int main() {
    Out.line("down", down(2000));
    for (int round = 0; round < 3; round++) {
      depth = 0;
      try {
        endless(0);
      } catch (StackOverflowError e) {
        overflowed("endless", e);
        Out.line("deep", depth > 2000);
      }
      Out.line("after", down(2000));
    }
    depth = 0;
    try {
      endlessWide(0, 1.0, 2);
    } catch (StackOverflowError e) {
      overflowed("wide", e);
      Out.line("deep", depth > 1000);
    }
    Out.line("after", down(1000));
    return 0;
  }
}
