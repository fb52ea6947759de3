package jni;

public interface CallGreeter {
    int greet(int k);

    default int hello() { return 42; }
}
