// The debuggee's class as jdb redefines it: greeting has another body and other constants.
public class HotSwapTarget {
  static int calls;
  static String suffix = "!";

  static String greeting() {
    calls += 10;
    return "new greeting " + calls + suffix + suffix;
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
