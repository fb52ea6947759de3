package jni;

public abstract class CallShape {
    public CallShape() {}
}
