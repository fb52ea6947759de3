// The debuggee of jdb's hot swap: greeting runs warm, then jdb stops the program in pause,
// replaces the class with new/HotSwapTarget.java (only greeting's body differs) and lets it run.
public class HotSwapTarget {
  static int calls;
  static String suffix = "!";

  static String greeting() {
    calls++;
    return "old greeting " + calls + suffix;
  }

  static void pause() {
    calls += 0;
  }

  public static void main(String[] args) {
    for (int i = 0; i < 3; i++) {
      System.out.println(greeting());
    }
    pause();
    System.out.println(greeting());
  }
}
