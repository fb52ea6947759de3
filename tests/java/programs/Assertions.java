/*
 * Assertions: off unless -ea turns them on, for all classes or by class name; a failed
 * assertion is an uncaught AssertionError with its message.
 */
public class Assertions {
    public static void main(String[] args) {
        boolean enabled = false;
        assert enabled = true;
        System.out.println("assertions " + (enabled ? "on" : "off"));
        assert args.length > 0 : "no arguments";
        System.out.println("passed");
    }
}
