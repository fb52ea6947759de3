/*
 * A second class of the jar, loaded when Main first uses it.
 */
package app;

final class Greeting {
    private final String from;

    Greeting(String from) {
        this.from = from;
    }

    String text() {
        return "Hello from the " + from + "!";
    }
}
