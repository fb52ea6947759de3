package jni;

// A class whose static initializer throws an exception that is not an Error.
public class FailingInit {
    static int value = fail();
    int field;

    static int fail() {
        throw new IllegalStateException();
    }
}
