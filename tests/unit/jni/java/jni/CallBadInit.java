package jni;

// Its static initializer throws.
public class CallBadInit {
    static int zero;
    static int value = 1 / zero;

    static void run() {}
}
