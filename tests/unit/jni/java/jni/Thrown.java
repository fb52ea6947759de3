package jni;

// Throwables for ThrowNew: one with a (String) constructor, one without, one whose constructor
// throws, and an abstract one.
public class Thrown extends RuntimeException {
    public Thrown(String message) {
        super(message);
    }

    public static class NoStringConstructor extends RuntimeException {
        public NoStringConstructor(int code) {}
    }

    public static class FailingConstructor extends RuntimeException {
        public FailingConstructor(String message) {
            throw new IllegalArgumentException(message);
        }
    }

    public abstract static class Abstract extends RuntimeException {
        public Abstract(String message) {
            super(message);
        }
    }
}
