package jni;

// Native methods whose frames the JNI tests run in.
public class Natives {
    static native void run();

    static synchronized native void runSynchronized();
}
