// The debuggee of the debugger tests (tests/java/debugger). Line numbers are part of the tests:
// compute's first statement is line 8, its second line 9.
public class JdwpTarget {
  static int total = 7;
  static volatile boolean done;

  static int compute(int x) {
    int doubled = x * 2;
    total += doubled;
    return doubled;
  }

  static void tick(int i) {
    total += i;
  }

  public static void main(String[] args) throws Exception {
    if (args.length > 0 && args[0].equals("wait")) {
      // Runs until a debugger sets done, at most about five minutes: jdb may start slowly.
      for (int i = 0; i < 15000 && !done; i++) {
        tick(i);
        Thread.sleep(20);
      }
      System.out.println("done " + done);
      return;
    }
    int result = compute(41);
    System.out.println("result " + result + " total " + total);
    try {
      throw new IllegalStateException("caught");
    } catch (IllegalStateException e) {
      System.out.println("caught " + e.getMessage());
    }
    if (args.length > 0 && args[0].equals("uncaught")) throw new IllegalStateException("uncaught");
  }
}
